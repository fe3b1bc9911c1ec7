/*
 * Runs each request. HttpExtensionProc sorts out the method, gives the context an output buffer
 * and reads the request text: the query for GET, the body for POST. Dispatch then calls the
 * selected command's handler and turns any failure status or exception into an error page in place
 * of what was written. Finish sends whatever the context holds and reports the outcome to the
 * host. Parsed parameter declarations are cached per command entry in one map shared by every
 * request thread, guarded by m_declarationLock.
 */
#include "platform/http_server.h"

#include <cstring>
#include <string>

#include "platform/body_allowance.h"
#include "platform/command_selection.h"
#include "platform/http_status.h"
#include "platform/parameter_binding.h"
#include "platform/parse_error_page.h"
#include "platform/request_body.h"
#include "platform/sjis.h"

namespace {

constexpr size_t kInitialStream = 4096;
constexpr int kBadRequest = 400;
constexpr int kServerError = 500;
constexpr int kNotImplemented = 501;

enum class Method { Get, Post, Other };

Method GetMethod(const char* name) {
  if (!name) return Method::Other;
  size_t length = std::strlen(name);
  // Case is ignored, so "get" and "Post" count too.
  if (sjis::CompareNoCase(name, length, "GET", 3) == 0) return Method::Get;
  if (sjis::CompareNoCase(name, length, "POST", 4) == 0) return Method::Post;
  return Method::Other;
}

const char* Safe(const char* text) {
  return text ? text : "";
}

}  // namespace

CHttpServer::CHttpServer(char delimiter) : m_cDelimiter(delimiter) {}

CHttpServer::~CHttpServer() = default;

BOOL CHttpServer::GetExtensionVersion(QN_VERSION_INFO* version) {
  version->dwExtensionVersion = kExtensionVersion;
  version->lpszExtensionDesc[0] = '\0';
  version->pCommandTable = &GetCommandTable();
  version->cDelimiter = m_cDelimiter;
  return TRUE;
}

BOOL CHttpServer::TerminateExtension(DWORD) {
  return TRUE;
}

const char* CHttpServer::GetTitle() const {
  return "";
}

void CHttpServer::StartContent(CHttpServerContext* ctxt) {
  ctxt->AddHeader("Content-Type: text/html\r\n");
}

void CHttpServer::WriteTitle(CHttpServerContext* ctxt) {
  *ctxt << "<html><head><title>" << GetTitle() << "</title></head><body>";
}

void CHttpServer::EndContent(CHttpServerContext* ctxt) {
  *ctxt << "</body></html>";
}

bool CHttpServer::InitInstance(CHttpServerContext*) {
  return true;
}

std::unique_ptr<std::string> CHttpServer::ConstructStream() {
  auto stream = std::make_unique<std::string>();
  // Reserving 4096 bytes up front spares the first growing copies. A subclass that returns null
  // instead sends the request down the 204 path in HttpExtensionProc.
  stream->reserve(kInitialStream);
  return stream;
}

DWORD CHttpServer::HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  CHttpServerContext ctxt(this, ecb);
  Method method = GetMethod(ecb->lpszMethod);
  // Other methods get no buffer and never reach a handler; RefuseMethod sends the 501 line itself
  // and the request ends as an error.
  if (method == Method::Other) return RefuseMethod(ctxt);
  ctxt.SetStream(ConstructStream());
  if (!ctxt.HasStream()) {
    // Without a buffer there is nothing to frame, so the answer is a 204 status line with an empty
    // header part, sent by Finish.
    ctxt.SetStatusCode(204);
    return Finish(ctxt, false);
  }
  bool isPost = method == Method::Post;
  // The body read whole below lives until the answer is written.
  CBodyAllowance allowance(isPost && ecb->cbTotalBytes != QN_UNKNOWN_LENGTH ? ecb->cbTotalBytes
                                                                            : 0);
  std::string text;
  int refusal = ReadRequestText(ctxt, isPost, text);
  // A nonzero refusal from reading the body becomes the answer's status with no page, and Finish
  // sends it as a normal answer rather than a failed one.
  if (refusal) {
    ctxt.SetStatusCode(DWORD(refusal));
    return Finish(ctxt, false);
  }
  int status = Dispatch(ctxt, isPost, text);
  // The request counts as failed only when a call failed after the handler had started its own
  // answer. A failure that Dispatch covered with its error page goes out as a normal response
  // carrying that status.
  return Finish(ctxt, status != 0 && !ctxt.ShouldSendHeaders());
}

int CHttpServer::ReadRequestText(CHttpServerContext& ctxt, bool isPost, std::string& text) {
  QN_EXTENSION_CONTROL_BLOCK* ecb = ctxt.GetECB();
  if (!isPost) {
    // The GET text is a copy of the query string, empty when the host gives none.
    text = Safe(ecb->lpszQueryString);
  } else if (int refusal = ReadRequestBody(ecb, text)) {
    return refusal;
  }
  // The count recorded is the text's length, so for GET it is the query's length.
  ctxt.SetBytesReceived(DWORD(text.size()));
  return 0;
}

// The boundary that no exception of a handler crosses.
int CHttpServer::Dispatch(CHttpServerContext& ctxt, bool isPost, std::string& text) {
  int status;
  try {
    // If InitInstance fails, the answer is 500 and the handler is not called. catch (...) turns
    // any exception from either call into 500 as well, so none reaches the host.
    status = InitInstance(&ctxt) ? CallFunction(&ctxt, isPost, text) : kServerError;
  } catch (...) {
    status = kServerError;
  }
  // Only while the handler has not started its own answer; once headers are out, nothing can
  // replace the page, and Finish reports the request as failed.
  if (status && ctxt.ShouldSendHeaders()) {
    // A half-written page must not become the header part of the answer.
    ctxt.ResetStream();
    // The error status replaces whatever status the handler had set before failing.
    ctxt.SetStatusCode(DWORD(status));
    OnParseError(&ctxt, status);
  }
  return status;
}

int CHttpServer::CallFunction(CHttpServerContext* ctxt, bool isPost, std::string& text) {
  // Handlers see texts up to their first NUL: a value holding one would be
  // read cut short. Only a raw body may hold NULs.
  const bool holdsNul = text.find('\0') != std::string::npos;
  // The NUL check above is made on the text as read, before TrimRequestText changes it.
  TrimRequestText(text);
  QN_EXTENSION_CONTROL_BLOCK* ecb = ctxt->GetECB();
  CommandChoice choice =
      SelectCommand(GetCommandTable(), !isPost, ecb->lpszQueryString, text, m_cDelimiter);
  // No command of the table matches the request: 501.
  if (!choice.pEntry) return kNotImplemented;
  const ParameterDeclaration* declaration = GetDeclaration(*choice.pEntry);
  // A declaration that fails to parse is cached as null, so every later call of that command fails
  // with 500 without parsing again.
  if (!declaration) return kServerError;
  BoundParameters bound;
  // params points into text itself, so bound values that refer to it are valid only while text
  // lives; HttpExtensionProc owns it through the handler call.
  char* params = text.data() + choice.nParamOffset;
  if (declaration->bRawBody) {
    // A raw body takes everything after the command, NULs included, as one value with its length.
    bound.BindRawBody(params, DWORD(text.size() - choice.nParamOffset));
  } else if (holdsNul) {
    return kBadRequest;
  } else if (int status = bound.Bind(*declaration, params, m_cDelimiter)) {
    return status;
  }
  // The thunk's result is not looked at; once the handler is called, the status is 0 and the
  // answer is whatever it wrote.
  choice.pEntry->pfnThunk(this, ctxt, bound.GetValues());
  return 0;
}

void CHttpServer::OnParseError(CHttpServerContext* ctxt, int status) {
  QN_EXTENSION_CONTROL_BLOCK* ecb = ctxt->GetECB();
  const char* request = Safe(ecb->lpszQueryString);
  // The error page names the query string, or the path info when the query is empty or missing.
  if (!*request) request = Safe(ecb->lpszPathInfo);
  StartContent(ctxt);
  *ctxt << MakeParseErrorText(status, request).c_str();
  EndContent(ctxt);
}

const ParameterDeclaration* CHttpServer::GetDeclaration(const CommandEntry& entry) {
  // The lock covers both lookup and insert. The returned pointer stays usable after unlocking
  // because this code never erases entries from the map.
  std::lock_guard<std::mutex> lock(m_declarationLock);
  auto found = m_declarations.find(&entry);
  if (found == m_declarations.end()) {
    auto parsed = std::make_unique<ParameterDeclaration>();
    if (!ParseParameterDeclaration(entry, *parsed)) parsed.reset();
    // A failed parse is stored too, as a null pointer.
    found = m_declarations.emplace(&entry, std::move(parsed)).first;
  }
  return found->second.get();
}

// Methods other than GET and POST: a bare status line, reported as failed.
DWORD CHttpServer::RefuseMethod(CHttpServerContext& ctxt) {
  ctxt.SetStatusCode(kNotImplemented);
  // The header text is only the empty line, so the 501 goes out with no header lines and no body,
  // and SendAnswer is never called for this context.
  ctxt.SendResponseHeader("\r\n");
  return QN_STATUS_ERROR;
}

DWORD CHttpServer::Finish(CHttpServerContext& ctxt, bool failed) {
  QN_EXTENSION_CONTROL_BLOCK* ecb = ctxt.GetECB();
  if (!ctxt.SendAnswer()) failed = true;
  if (failed) {
    // On failure the host is told 500, whatever status the context held.
    ecb->dwHttpStatusCode = kServerError;
    return QN_STATUS_ERROR;
  }
  ecb->dwHttpStatusCode = ctxt.GetStatusCode();
  return QN_STATUS_SUCCESS;
}
