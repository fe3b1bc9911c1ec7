// QNENTRY, the login extension module: its one extension object and the
// three entry points the web server calls.
#include "platform/extension_entry.h"
#include "web/qn_entry_extension.h"

QN_EXTENSION_MODULE(CQnEntryExtension)
