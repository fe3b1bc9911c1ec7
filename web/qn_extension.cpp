#include "web/qn_extension.h"

#include <cstring>
#include <string>

#include "base/result_codes.h"
#include "platform/html_escape.h"
#include "platform/sjis.h"
#include "web/error_page_text.h"
#include "web/percent_u_rewrite.h"

namespace {

bool IsGet(const char* method) {
  return method && sjis::CompareNoCase(method, std::strlen(method), "GET", 3) == 0;
}

// Puts the server's query string back when the request is done.
class QueryRestorer {
 public:
  explicit QueryRestorer(QN_EXTENSION_CONTROL_BLOCK* ecb)
      : m_pECB(ecb), m_pszQuery(ecb->lpszQueryString) {}
  ~QueryRestorer() { m_pECB->lpszQueryString = m_pszQuery; }
  QueryRestorer(const QueryRestorer&) = delete;
  QueryRestorer& operator=(const QueryRestorer&) = delete;

 private:
  QN_EXTENSION_CONTROL_BLOCK* m_pECB;
  const char* m_pszQuery;
};

// What a configuration failure lacks, or null for any other code.
const char* UnusableInstallationPart(int code) {
  switch (code) {
    case E_TARGETFOLDER:
      return "the installation folder (registry value Target)";
    case E_WORKFOLDER:
      return "the working folder (WorkingDirectory)";
    default:
      return nullptr;
  }
}

std::string EscapeHtml(const char* text) {
  std::string out;
  AppendEscapedHtml(text, out);
  return out;
}

}  // namespace

CQnExtension::CQnExtension(char delimiter) : CHttpServer(delimiter) {}

BOOL CQnExtension::GetExtensionVersion(QN_VERSION_INFO* version) {
  CHttpServer::GetExtensionVersion(version);
  std::strncpy(version->lpszExtensionDesc, GetDescription(), QN_MAX_DESC_LEN - 1);
  version->lpszExtensionDesc[QN_MAX_DESC_LEN - 1] = '\0';
  return TRUE;
}

BOOL CQnExtension::TerminateExtension(DWORD) {
  return TRUE;
}

void CQnExtension::Default(CHttpServerContext* ctxt) {
  ctxt->StartContent();
  ctxt->WriteTitle();
  *ctxt << "This default message was produced by the Internet";
  *ctxt << " Server DLL Wizard. Edit your " << GetExtensionClassName() << "::Default()";
  *ctxt << " implementation to change it.\r\n";
  ctxt->EndContent();
}

void CQnExtension::ShowErrorPage(CHttpServerContext* ctxt, int code) {
  // A health check must tell an installation that cannot serve pages from a
  // page: 503 while the folders are unusable, 500 when a page's file is
  // missing. A command's own failure (a download of a message that is gone)
  // keeps its status.
  const char* missing = UnusableInstallationPart(code);
  if (missing) {
    ctxt->SetStatusCode(503);
  } else if (!ctxt->GetMissingFile().IsEmpty()) {
    ctxt->SetStatusCode(500);
    missing = ctxt->GetMissingFile().c_str();
  }
  ctxt->StartContent();
  ctxt->WriteTitle();
  *ctxt << "ERROR!!<BR>\r\n" << GetErrorPageText(code) << "<BR>\r\n";
  if (missing) *ctxt << "missing: " << EscapeHtml(missing).c_str() << "<BR>\r\n";
  ctxt->EndContent();
}

DWORD CQnExtension::HttpExtensionProcRewritingQuery(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  if (!IsGet(ecb->lpszMethod)) return CHttpServer::HttpExtensionProc(ecb);
  std::string query = RewritePercentU(ecb->lpszQueryString);
  QueryRestorer restorer(ecb);
  ecb->lpszQueryString = query.c_str();
  return CHttpServer::HttpExtensionProc(ecb);
}
