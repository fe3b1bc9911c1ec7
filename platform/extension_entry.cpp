/*
 * Forwards a module's C entry points to its CHttpServer object. Each checks for null, then calls
 * inside try, so that no exception crosses the C boundary, and falls back to FALSE, to status 500
 * with QN_STATUS_ERROR, or to TRUE.
 */
#include "platform/extension_entry.h"

#include "platform/client_presence.h"

BOOL ExtensionGetVersion(CHttpServer* extension, QN_VERSION_INFO* version) {
  if (!extension || !version) return FALSE;
  try {
    return extension->GetExtensionVersion(version);
  } catch (...) {
    return FALSE;
  }
}

DWORD ExtensionHttpProc(CHttpServer* extension, QN_EXTENSION_CONTROL_BLOCK* ecb) {
  // Without a control block there is nowhere to set a status, so only the error code is returned.
  if (!ecb) return QN_STATUS_ERROR;
  if (!extension) {
    ecb->dwHttpStatusCode = 500;
    return QN_STATUS_ERROR;
  }
  CClientPresenceScope presence(ecb);
  try {
    return extension->HttpExtensionProc(ecb);
  } catch (...) {
    // Handler exceptions are answered inside; this is the C boundary.
    ecb->dwHttpStatusCode = 500;
    return QN_STATUS_ERROR;
  }
}

BOOL ExtensionTerminate(CHttpServer* extension, DWORD flags) {
  if (!extension) return TRUE;
  try {
    return extension->TerminateExtension(flags);
  } catch (...) {
    return TRUE;
  }
}
