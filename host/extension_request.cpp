#include "host/extension_request.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/http_response.h"
#include "platform/decimal.h"
#include "platform/descriptor_io.h"

namespace {

ExtensionRequest* Self(void* conn) {
  return static_cast<ExtensionRequest*>(conn);
}

// "200 OK" -> 200; 0 when the text does not begin with a three-digit code.
int ParseStatusCode(const char* text) {
  decimal::Rules rules = decimal::DigitsOnly(0, 999);
  rules.wholeText = false;  // the reason phrase follows
  int64_t code = 0;
  const char* end = nullptr;
  if (!text || !decimal::Parse(text, rules, &code, &end)) return 0;
  if (end - text != 3 || (*end != '\0' && *end != ' ')) return 0;
  return int(code);
}

bool FinalCode(int code) {
  return code >= 200 && code <= 599;
}

}  // namespace

ExtensionRequest::ExtensionRequest(ExtensionInput input, const ClientConnection* client)
    : m_input(std::move(input)), m_client(client) {
  std::memset(&m_ecb, 0, sizeof m_ecb);
  m_ecb.cbSize = sizeof m_ecb;
  m_ecb.ConnID = this;
  m_ecb.dwHttpStatusCode = 200;
  m_ecb.lpszMethod = m_input.method.c_str();
  m_ecb.lpszQueryString = m_input.query.c_str();
  m_ecb.lpszPathInfo = m_input.path.c_str();
  m_ecb.cbTotalBytes = m_input.announcedLength;
  HandOverBody();
  m_ecb.GetServerVariable = &ExtensionRequest::GetServerVariable;
  m_ecb.WriteClient = &ExtensionRequest::WriteClient;
  m_ecb.ReadClient = &ExtensionRequest::ReadClient;
  m_ecb.SendResponseHeader = &ExtensionRequest::SendResponseHeader;
  m_ecb.IsClientConnected = &ExtensionRequest::IsClientConnected;
  m_ecb.nResultCode = -1;
}

// A body kept in a file is mapped, so that it is in the block as a small one
// is, in pages the system may drop and read again rather than in the heap.
// A very large one (or one that cannot be mapped) the module reads through
// ReadClient instead: a module that keeps its own copy would otherwise hold
// the body twice while it runs.
void ExtensionRequest::HandOverBody() {
  constexpr uint64_t kMappedBody = 1 << 20;
  if (!m_input.bodyFile) {
    m_ecb.cbAvailable = static_cast<uint32_t>(m_input.body.size());
    m_ecb.lpbData = reinterpret_cast<const unsigned char*>(m_input.body.data());
    return;
  }
  if (m_input.fileBytes > kMappedBody) return;
  if (!m_mappedBody.Map(m_input.bodyFile->Get(), m_input.fileBytes)) return;
  m_ecb.cbAvailable = static_cast<uint32_t>(m_mappedBody.Size());
  m_ecb.lpbData = m_mappedBody.Data();
  m_fileRead = m_input.fileBytes;
}

void ExtensionRequest::Run(const ExtensionModule& module) {
  uint32_t result = module.HttpExtensionProc(&m_ecb);
  m_status = FinalStatus(result);
  if (m_stream) m_stream->Finish(ResultCode());
}

// A large answer streams from the write that makes it large, so a page
// written in one piece goes out from the module's own buffer.
bool ExtensionRequest::Write(const char* data, size_t size) {
  m_written += size;
  if (!m_stream && m_headerSent && m_body.size() + size > m_streamAbove) BeginStream();
  if (m_stream) return m_stream->Write(data, size);
  m_body.append(data, size);
  // The body has reached the length the header declared: the client gets
  // the whole answer now, while the module may still have work to end (a
  // mail server's closing reply, say) that the answer does not wait for.
  if (m_written == m_owed) BeginStream();
  return true;
}

void ExtensionRequest::BeginStream() {
  if (!m_startStream) return;
  m_stream = m_startStream(m_startCls, this);
  m_startStream = nullptr;
}

// The status the module sent with its header, else the one it left in the
// block; a failure reported without an error status becomes 500.
int ExtensionRequest::FinalStatus(uint32_t result) const {
  int code = m_headerSent ? m_sentStatus : static_cast<int>(m_ecb.dwHttpStatusCode);
  if (!FinalCode(code)) return 500;
  if (result != QN_STATUS_SUCCESS && !m_headerSent && code < 400) return 500;
  return code;
}

int ExtensionRequest::GetServerVariable(void* conn, const char* name, char* buf, uint32_t* size) {
  if (!name || !size) return 0;
  for (const auto& v : Self(conn)->m_input.variables) {
    if (strcasecmp(v.first.c_str(), name) != 0) continue;
    uint32_t needed = static_cast<uint32_t>(v.second.size() + 1);
    if (!buf || *size < needed) {
      *size = needed;
      return 0;
    }
    std::memcpy(buf, v.second.c_str(), needed);
    *size = needed;
    return 1;
  }
  *size = 0;
  return 0;
}

int ExtensionRequest::WriteClient(void* conn, const void* buf, uint32_t* bytes) {
  if (!bytes) return 0;
  if (*bytes && !buf) return 0;
  // A client that has left takes nothing more: a module writing in a loop stops.
  if (!IsClientConnected(conn)) {
    *bytes = 0;
    return 0;
  }
  if (Self(conn)->Write(static_cast<const char*>(buf), *bytes)) return 1;
  *bytes = 0;
  return 0;
}

// The whole body was read before the call: it is in the block already,
// unless a file holds what could not be mapped.
int ExtensionRequest::ReadClient(void* conn, void* buf, uint32_t* size) {
  if (!size) return 0;
  ExtensionRequest* self = Self(conn);
  const uint64_t left = self->m_input.bodyFile ? self->m_input.fileBytes - self->m_fileRead : 0;
  if (left == 0 || *size == 0) {
    *size = 0;
    return 1;
  }
  if (!buf) return 0;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(*size, left));
  ssize_t got = pread(self->m_input.bodyFile->Get(), buf, want, off_t(self->m_fileRead));
  if (got < 0) return 0;
  self->m_fileRead += uint64_t(got);
  *size = static_cast<uint32_t>(got);
  return 1;
}

int ExtensionRequest::SendResponseHeader(void* conn, const char* status, const char* headers) {
  ExtensionRequest* self = Self(conn);
  if (self->m_headerSent) return 0;
  self->m_headerSent = true;
  // Without a status text the block's status code goes out.
  self->m_sentStatus =
      status ? ParseStatusCode(status) : static_cast<int>(self->m_ecb.dwHttpStatusCode);
  self->m_headers = headers ? headers : "";
  self->m_owed = BodyStillOwed(self->m_headers);
  return 1;
}

int ExtensionRequest::IsClientConnected(void* conn) {
  const ClientConnection* client = Self(conn)->m_client;
  return !client || client->IsConnected() ? 1 : 0;
}
