// QNSHARE, the page-generation extension module: its one extension object and the
// three entry points the web server calls.
#include "page/qn_share_extension.h"
#include "platform/extension_entry.h"

QN_EXTENSION_MODULE(CQnShareExtension)
