// QNPULL, the receive extension module: its one extension object and the
// three entry points the web server calls.
#include "common/web/qn_pull_extension.h"
#include "platform/extension_entry.h"

namespace {

CQnPullExtension theExtension('&');

}  // namespace

QN_EXPORT BOOL GetExtensionVersion(QN_VERSION_INFO* version) {
  return ExtensionGetVersion(&theExtension, version);
}

QN_EXPORT DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&theExtension, ecb);
}

QN_EXPORT BOOL TerminateExtension(DWORD flags) {
  return ExtensionTerminate(&theExtension, flags);
}
