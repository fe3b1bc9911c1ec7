/*
 * Wraps the platform net layer in the mail clients' socket calls. A port from GetServicePort is in
 * network order and goes straight into the address in ConnectSocket. Lines are formatted in full,
 * refused if they hold CR, LF or NUL, and sent with CR LF. The lookups write their output only on
 * success.
 */
#include "base/socket_utils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/result_codes.h"

namespace {

constexpr int kHighestReservedPort = 1023;
constexpr int kLowestReservedPort = 513;

// Walks down the reserved ports; only "in use" moves on to the next one.
bool BindReservedPort(SOCKET s) {
  // For example, with 1023 and 1022 in use the socket ends up bound to 1021, while any other bind
  // error stops the walk at once.
  for (int port = kHighestReservedPort; port >= kLowestReservedPort; --port) {
    int err = net::BindLocalPort(s, uint16_t(port));
    if (err == 0) return true;
    if (err != EADDRINUSE) return false;
  }
  return false;
}

// Formats the whole text however long; false when the format cannot be applied.
bool FormatWhole(std::string* out, const char* format, va_list args) {
  va_list probe;
  // vsnprintf consumes the va_list it is given, so the length probe uses a copy and args stays
  // unused for the real write.
  va_copy(probe, args);
  int n = std::vsnprintf(nullptr, 0, format, probe);
  va_end(probe);
  if (n < 0) return false;
  // The extra byte takes the NUL that vsnprintf writes; the resize then drops it, leaving exactly
  // n characters.
  out->assign(size_t(n) + 1, '\0');
  std::vsnprintf(&(*out)[0], out->size(), format, args);
  out->resize(size_t(n));
  return true;
}

bool HasLineBreakOrNul(const CString& text) {
  // The three-byte std::string keeps NUL in the set; a plain C literal would end before it.
  return text.str().find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

int StartupWinsock() {
  return RESULT_SUCCESS;
}

int CleanupWinsock() {
  return RESULT_SUCCESS;
}

WORD GetServicePort(LPCSTR service, LPCSTR protocol, int defaultPort, int explicitPort) {
  // Values outside 1-65535, 0 among them, fall through to the service lookup.
  if (explicitPort > 0 && explicitPort <= 0xFFFF) return htons(WORD(explicitPort));
  if (service && *service) {
    servent entry{};
    servent* found = nullptr;
    char scratch[4096];
    // The reentrant form fills the local entry and scratch buffer rather than shared static
    // storage.
    if (getservbyname_r(service, protocol, &entry, scratch, sizeof scratch, &found) == 0 && found) {
      return WORD(found->s_port);  // already in network order
    }
  }
  return htons(WORD(defaultPort));
}

SOCKET OpenSocket() {
  return net::OpenTcp();
}

BOOL ConnectSocket(SOCKET s, LPCSTR host, WORD port, bool reservedPort) {
  if (s == INVALID_SOCKET) return FALSE;
  sockaddr_in peer{};
  if (!net::ResolveIPv4(host, &peer.sin_addr)) return FALSE;
  if (reservedPort && !BindReservedPort(s)) return FALSE;
  peer.sin_family = AF_INET;
  // port already arrives in network order, so it is stored without htons.
  peer.sin_port = port;
  return net::Connect(s, peer) == net::IoStatus::kOk;
}

void CloseSocket(SOCKET s) {
  net::Close(s);
}

BOOL SendAll(SOCKET s, const char* bytes, size_t length) {
  // A null buffer is accepted only with a length of zero.
  if (s == INVALID_SOCKET || (!bytes && length)) return FALSE;
  return net::SendAll(s, bytes, length) == net::IoStatus::kOk;
}

BOOL SendLine(SOCKET s, LPCSTR format, ...) {
  if (!format) return FALSE;
  std::string line;
  va_list args;
  va_start(args, format);
  bool formatted = FormatWhole(&line, format, args);
  va_end(args);
  return formatted && SendLineText(s, CString(std::move(line)));
}

bool SendLineText(SOCKET s, const CString& line) {
  if (HasLineBreakOrNul(line)) return false;
  std::string wire = line.str();
  wire += "\r\n";
  return SendAll(s, wire.data(), wire.size());
}

bool SendLineTexts(SOCKET s, const std::vector<CString>& lines) {
  std::string wire;
  for (const CString& line : lines) {
    // Every line is checked before anything is sent, so one refused line leaves the socket
    // untouched.
    if (HasLineBreakOrNul(line)) return false;
    wire += line.str();
    wire += "\r\n";
  }
  return SendAll(s, wire.data(), wire.size());
}

BOOL IsDottedAddress(LPCSTR text) {
  return text && *text && net::ParseDottedIPv4(text, nullptr);
}

bool GetHostNameByAddress(LPCSTR address, CString& name) {
  in_addr a{};
  std::string found;
  if (!net::ParseDottedIPv4(address, &a) || !net::LookupHostName(a, &found)) return false;
  name = found.c_str();
  return true;
}

bool GetHostAddress(LPCSTR host, CString& address) {
  in_addr a{};
  if (!net::ResolveIPv4(host, &a)) return false;
  address = net::FormatIPv4(a).c_str();
  return true;
}

void GetLocalHostAddress(LPSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  // Letting gethostname write at most size minus one bytes into the zeroed array keeps the name
  // NUL-terminated even when it is cut.
  char name[HOST_NAME_MAX + 1] = {};
  in_addr a{};
  if (gethostname(name, sizeof name - 1) == 0 && net::ResolveIPv4(name, &a)) {
    std::snprintf(buffer, size_t(size), "[%s]", net::FormatIPv4(a).c_str());
  } else {
    std::snprintf(buffer, size_t(size), "%s", "unknown");
  }
}
