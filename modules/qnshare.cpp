// QNSHARE, the page-generation extension module: its one extension object and the
// three entry points the web server calls.
#include "platform/extension_entry.h"
#include "web/qn_share_extension.h"

QN_EXTENSION_MODULE(CQnShareExtension)
