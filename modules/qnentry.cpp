// QNENTRY, the login extension module: its one extension object and the
// three entry points the web server calls.
#include "login/qn_entry_extension.h"
#include "platform/extension_entry.h"

QN_EXTENSION_MODULE(CQnEntryExtension)
