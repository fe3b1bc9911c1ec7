/*
 * Carries one request's answer. Body text and header lines go into one owned string buffer, and
 * m_nEndOfHeaders marks where the header part ends. SendAnswer splits the buffer at that mark,
 * adds Content-Length and the empty line, then sends the status line and headers through the
 * control block's SendResponseHeader and the body through WriteClient. Every writer does nothing
 * while no buffer is set, and the page-frame calls pass straight to the server object.
 */
#include "platform/http_context.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/http_server.h"
#include "platform/http_status.h"

namespace {

// Room for a variable when the caller gives none (the server says how much
// it needs when this is too small).
constexpr DWORD kVariableRoom = 1024;

}  // namespace

CHttpServerContext::CHttpServerContext(CHttpServer* server, QN_EXTENSION_CONTROL_BLOCK* ecb)
    : m_pECB(ecb), m_pServer(server) {}

CHttpServerContext& CHttpServerContext::operator<<(const char* text) {
  if (text) Write(text, std::strlen(text));
  return *this;
}

CHttpServerContext& CHttpServerContext::operator<<(const CString& text) {
  return *this << text.c_str();
}

CHttpServerContext& CHttpServerContext::operator<<(int value) {
  return *this << std::to_string(value).c_str();
}

CHttpServerContext& CHttpServerContext::operator<<(unsigned int value) {
  return *this << std::to_string(value).c_str();
}

CHttpServerContext& CHttpServerContext::operator<<(long value) {
  return *this << std::to_string(value).c_str();
}

CHttpServerContext& CHttpServerContext::operator<<(unsigned long value) {
  return *this << std::to_string(value).c_str();
}

void CHttpServerContext::Write(const char* bytes, size_t count) {
  // With no buffer set the bytes are dropped, so a context without a stream (the 204 answer) takes
  // body writes silently.
  if (m_pStream) m_pStream->append(bytes, count);
}

void CHttpServerContext::ReserveMore(size_t bytes) {
  // Grows only when the spare room is below bytes, and then asks for at least that many more past
  // the current size, so repeated small calls with room left do not reallocate.
  if (m_pStream && m_pStream->capacity() - m_pStream->size() < bytes) {
    m_pStream->reserve(m_pStream->size() + bytes);
  }
}

void CHttpServerContext::AddHeader(const char* text) {
  if (!m_pStream) return;
  if (text) m_pStream->append(text);
  // The mark moves to the buffer's whole size, so any body text written before this call is taken
  // into the header part too; header lines must come before body text.
  m_nEndOfHeaders = m_pStream->size();
}

void CHttpServerContext::StartContent() {
  m_pServer->StartContent(this);
}

void CHttpServerContext::WriteTitle() {
  m_pServer->WriteTitle(this);
}

void CHttpServerContext::EndContent() {
  m_pServer->EndContent(this);
}

bool CHttpServerContext::GetServerVariable(const char* name, char* buffer, DWORD* size) const {
  // A missing callback or null argument fails without touching *size, so the CString overload sees
  // size still at kVariableRoom and does not retry.
  if (!m_pECB->GetServerVariable || !name || !buffer || !size) return false;
  return m_pECB->GetServerVariable(m_pECB->ConnID, name, buffer, size) != 0;
}

bool CHttpServerContext::GetServerVariable(const char* name, CString& value) const {
  std::vector<char> buffer(kVariableRoom);
  DWORD size = kVariableRoom;
  if (!GetServerVariable(name, buffer.data(), &size)) {
    // The server reports the room it needs through size; only a size above kVariableRoom is taken
    // as that, and any other failure means no such variable.
    if (size <= kVariableRoom) return false;
    buffer.resize(size);
    if (!GetServerVariable(name, buffer.data(), &size)) return false;
  }
  // strnlen bounds the length by the buffer, so a value the server left without a NUL is cut at
  // the buffer's end rather than read past it.
  value = CString(buffer.data(), int(strnlen(buffer.data(), buffer.size())));
  return true;
}

bool CHttpServerContext::SendResponseHeader(const char* headerText) {
  // Clearing the flag first means SendAnswer will not send a second header, even when this send
  // fails.
  m_bSendHeaders = false;
  // MakeStatusLine may rewrite m_dwStatusCode to 200 for an unknown status, so the code stored in
  // the control block matches the line sent.
  std::string status = MakeStatusLine(m_dwStatusCode);
  m_pECB->dwHttpStatusCode = m_dwStatusCode;
  if (!m_pECB->SendResponseHeader) return false;
  return m_pECB->SendResponseHeader(m_pECB->ConnID, status.c_str(), headerText ? headerText : "") !=
         0;
}

bool CHttpServerContext::WriteClient(const void* data, DWORD length) {
  const char* p = static_cast<const char*>(data);
  // The callback may write fewer bytes than asked, and the loop resends the rest. A report of
  // zero, or of more than was left, is a failure, so the loop can neither spin nor run past the
  // data.
  while (length > 0) {
    DWORD written = length;
    if (!m_pECB->WriteClient || !m_pECB->WriteClient(m_pECB->ConnID, p, &written)) return false;
    if (written == 0 || written > length) return false;
    p += written;
    length -= written;
  }
  return true;
}

bool CHttpServerContext::SendAnswer() {
  // A page of a large mailbox runs to megabytes: it goes out from the
  // stream it was written into. Its length goes ahead of it, so the server
  // frames it as one piece and sends it in large blocks, and knows the
  // answer whole once the last byte is written.
  if (!m_bSendHeaders) return !m_bAnswerFailed;
  // Once headers have gone out, a repeat call only reports whether that earlier answer failed; a
  // handler that answered by itself gets true.
  std::string_view body = GetBodyPart();
  std::string headers = GetHeaderPart();
  // Content-Length is added only when a buffer exists, and is "0" for an empty body.
  if (HasStream()) headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  headers += "\r\n";
  // WriteClient is skipped for an empty body, so a header-only answer is just the header send.
  const bool sent = SendResponseHeader(headers.c_str()) &&
                    (body.empty() || WriteClient(body.data(), DWORD(body.size())));
  // The failure is kept so that a later SendAnswer call reports it.
  if (!sent) m_bAnswerFailed = true;
  return sent;
}

void CHttpServerContext::ResetStream() {
  if (m_pStream) m_pStream->clear();
  // The header mark goes back to zero with the buffer, so header lines added before the reset are
  // dropped too.
  m_nEndOfHeaders = 0;
}

std::string CHttpServerContext::GetHeaderPart() const {
  return m_pStream ? m_pStream->substr(0, m_nEndOfHeaders) : std::string();
}

std::string_view CHttpServerContext::GetBodyPart() const {
  if (!m_pStream) return std::string_view();
  return std::string_view(*m_pStream).substr(m_nEndOfHeaders);
}

void CHttpServerContext::SetResultCode(int code) {
  if (m_pECB && QN_HAS_RESULT_CODE(m_pECB)) m_pECB->nResultCode = code;
}
