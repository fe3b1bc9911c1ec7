// CQnExtension: what the four extension classes share: the module's answers
// to the web server, the Default command, the bare error page and the "%u"
// rewrite of GET queries for the extensions that have it.
#pragma once
#include "platform/http_server.h"

class CQnExtension : public CHttpServer {
 public:
  explicit CQnExtension(char delimiter);

  // Version 4.0 and the description.
  BOOL GetExtensionVersion(QN_VERSION_INFO* version) override;
  // Nothing to release.
  BOOL TerminateExtension(DWORD flags) override;

  // The module's description, as the web server shows it.
  virtual const char* GetDescription() const = 0;
  // The class name the Default page names.
  virtual const char* GetExtensionClassName() const = 0;

  // The default command's fixed page; no log entry, no configuration.
  void Default(CHttpServerContext* ctxt);
  // "ERROR!!<BR>\r\n", the code's text and "<BR>\r\n" in the page frame.
  void ShowErrorPage(CHttpServerContext* ctxt, int code);

 protected:
  // The dispatch with the "%u" escapes of a GET query rewritten; the server's
  // query string is put back afterwards.
  DWORD HttpExtensionProcRewritingQuery(QN_EXTENSION_CONTROL_BLOCK* ecb);
};
