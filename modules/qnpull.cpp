// QNPULL, the receive extension module: its one extension object and the
// three entry points the web server calls.
#include "platform/extension_entry.h"
#include "receive/qn_pull_extension.h"

QN_EXTENSION_MODULE(CQnPullExtension)
