/*
 * Stands in for the host when testing an extension module. CallExtension points a control block's
 * ConnID at a Connection holding the request and response, fills the block's fields and callbacks,
 * and calls the entry point once. The callbacks cast ConnID back to that Connection to answer
 * variable lookups, append written bytes to the response body, feed the rest of the body in small
 * blocks and record the status line and headers. ModuleHandle loads a module with dlopen, looks up
 * three entry points and unloads it on destruction; IsLoaded tells whether all three were found.
 */
#include "tests/support/module_driver.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The connection a control block points at.
struct Connection {
  const ModuleRequest* request;
  ModuleResponse* response;
  // Offset in request.body of the next byte ReadClient hands out; it starts just past the bytes
  // given up front.
  size_t readPosition;
};

int GetVariable(void* conn, const char* name, char* buf, uint32_t* size) {
  auto* c = static_cast<Connection*>(conn);
  auto found = c->request->serverVariables.find(name);
  if (found == c->request->serverVariables.end()) return 0;
  // The size counts the terminating NUL. When the buffer is too small, *size is set to that need
  // and 0 is returned so the caller can retry with a bigger buffer; a missing name gives 0 and
  // leaves *size unchanged.
  uint32_t need = uint32_t(found->second.size() + 1);
  if (*size < need) {
    *size = need;
    return 0;
  }
  std::memcpy(buf, found->second.c_str(), need);
  *size = need;
  return 1;
}

int WriteClient(void* conn, const void* buf, uint32_t* bytes) {
  auto* c = static_cast<Connection*>(conn);
  c->response->body.append(static_cast<const char*>(buf), *bytes);
  return 1;
}

int ReadClient(void* conn, void* buf, uint32_t* size) {
  auto* c = static_cast<Connection*>(conn);
  const std::string& body = c->request->body;
  // Each read is capped by the caller's buffer, the request's readBlock and what remains. With a
  // 20-byte body, 5 bytes up front and readBlock 7, successive reads give 7, 7, 1 and then 0.
  size_t n = std::min<size_t>({*size, c->request->readBlock, body.size() - c->readPosition});
  std::memcpy(buf, body.data() + c->readPosition, n);
  c->readPosition += n;
  *size = uint32_t(n);
  return 1;
}

// Moves a "Content-Length: N" line of the header part into declaredLength.
void TakeDeclaredLength(ModuleResponse* response) {
  static const std::string kName = "Content-Length: ";
  std::string& headers = response->headers;
  for (size_t line = 0; line < headers.size();) {
    size_t end = headers.find("\r\n", line);
    if (end == std::string::npos) return;
    // Only a line starting with exactly "Content-Length: " matches, so other case spellings stay
    // in headers. The matching line and its CR LF are removed, and the rest, including the closing
    // empty line, stays in headers.
    if (headers.compare(line, kName.size(), kName) == 0) {
      response->declaredLength = std::stoll(headers.substr(line + kName.size(), end - line));
      headers.erase(line, end + 2 - line);
      return;
    }
    line = end + 2;
  }
}

int SendHeader(void* conn, const char* status, const char* headers) {
  auto* c = static_cast<Connection*>(conn);
  ++c->response->headerCalls;
  c->response->statusLine = status ? status : "";
  c->response->headers = headers ? headers : "";
  TakeDeclaredLength(c->response);
  return 1;
}

}  // namespace

ModuleResponse CallExtension(QN_HTTP_EXTENSION_PROC_FN proc, const ModuleRequest& request) {
  ModuleResponse response;
  // An available count beyond the body's length is clipped, so the default 0xFFFFFFFF hands over
  // the whole body and leaves ReadClient nothing to read.
  uint32_t upFront = uint32_t(std::min<size_t>(request.available, request.body.size()));
  Connection conn{&request, &response, upFront};
  QN_EXTENSION_CONTROL_BLOCK ecb{};
  ecb.cbSize = sizeof(ecb);
  ecb.ConnID = &conn;
  ecb.lpszMethod = request.method.c_str();
  ecb.lpszQueryString = request.query.c_str();
  ecb.lpszPathInfo = request.pathInfo.c_str();
  ecb.cbTotalBytes = request.announced == ModuleRequest::kBodyLength ? uint32_t(request.body.size())
                                                                     : request.announced;
  ecb.cbAvailable = upFront;
  ecb.lpbData = reinterpret_cast<const unsigned char*>(request.body.data());
  ecb.GetServerVariable = GetVariable;
  ecb.WriteClient = WriteClient;
  ecb.ReadClient = ReadClient;
  ecb.SendResponseHeader = SendHeader;
  response.result = proc(&ecb);
  response.ecbStatus = ecb.dwHttpStatusCode;
  // This compares pointers, not text: it is true only if the module left lpszQueryString pointing
  // at request.query's buffer.
  response.queryKept = ecb.lpszQueryString == request.query.c_str();
  return response;
}

ModuleHandle::ModuleHandle(const std::string& path) {
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    m_error = dlerror();
    return;
  }
  m_version = reinterpret_cast<QN_GET_EXTENSION_VERSION_FN>(dlsym(m_handle, "GetExtensionVersion"));
  m_proc = reinterpret_cast<QN_HTTP_EXTENSION_PROC_FN>(dlsym(m_handle, "HttpExtensionProc"));
  m_terminate = reinterpret_cast<QN_TERMINATE_EXTENSION_FN>(dlsym(m_handle, "TerminateExtension"));
  // Each missing symbol leaves its pointer null; the message names the file but not which entry
  // point is missing.
  if (!IsLoaded()) m_error = "missing entry point in " + path;
}

ModuleHandle::~ModuleHandle() {
  if (m_handle) dlclose(m_handle);
}
