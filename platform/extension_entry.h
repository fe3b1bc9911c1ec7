// What a module's three exported entry points do with its one extension
// object. No exception leaves a module.
#pragma once
#include "platform/extension_block.h"
#include "platform/http_server.h"
#include "platform/types.h"

// FALSE without an extension object.
BOOL ExtensionGetVersion(CHttpServer* extension, QN_VERSION_INFO* version);
// Status 500 and the error status without an extension object.
DWORD ExtensionHttpProc(CHttpServer* extension, QN_EXTENSION_CONTROL_BLOCK* ecb);
// TRUE, with or without an extension object.
BOOL ExtensionTerminate(CHttpServer* extension, DWORD flags);

// Defines a module's one extension object (built with '&' as the query
// delimiter) and its three exported entry points.
#define QN_EXTENSION_MODULE(ExtensionClass)                            \
  namespace {                                                          \
  ExtensionClass theExtension('&');                                    \
  }                                                                    \
  QN_EXPORT BOOL GetExtensionVersion(QN_VERSION_INFO* version) {       \
    return ExtensionGetVersion(&theExtension, version);                \
  }                                                                    \
  QN_EXPORT DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) { \
    return ExtensionHttpProc(&theExtension, ecb);                      \
  }                                                                    \
  QN_EXPORT BOOL TerminateExtension(DWORD flags) {                     \
    return ExtensionTerminate(&theExtension, flags);                   \
  }
