// QNPOST, the send extension module: its one extension object and the
// three entry points the web server calls.
#include "platform/extension_entry.h"
#include "send/qn_post_extension.h"

QN_EXTENSION_MODULE(CQnPostExtension)
