/*
 * Wraps POSIX IPv4 TCP calls so each blocking wait is bounded by the socket's SO_RCVTIMEO and
 * SO_SNDTIMEO, which OpenTcp sets from a process-wide default, and maps errno outcomes onto
 * IoStatus. Connect falls back to poll through WaitFor and AwaitConnection only when a signal
 * interrupted the handshake. The name helpers convert between text, addresses and resolver names,
 * and Close drains pending input before closing.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace net {

namespace {

// Atomic because any thread may change the default while others open sockets; a change reaches
// only sockets opened afterwards.
std::atomic<int> g_defaultTimeoutMs{kDefaultTimeoutMs};

bool IsWouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK;
}

// Waits for the events within the time-out, carrying on after signals.
IoStatus WaitFor(SOCKET s, short events, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A time-out of 0 or less polls with -1 and waits without limit. Otherwise the remaining time
    // is worked out again on each pass, so signals do not push the deadline back.
    int wait = -1;
    if (timeoutMs > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = left.count() > 0 ? int(left.count()) : 0;
    }
    pollfd p{s, events, 0};
    int rc = poll(&p, 1, wait);
    if (rc > 0) return IoStatus::kOk;
    if (rc == 0) return IoStatus::kTimedOut;
    if (errno != EINTR) return IoStatus::kFailed;
  }
}

// The end of a handshake that goes on in the background.
IoStatus AwaitConnection(SOCKET s, int timeoutMs) {
  IoStatus waited = WaitFor(s, POLLOUT, timeoutMs);
  if (waited != IoStatus::kOk) return waited;
  int err = 0;
  socklen_t len = sizeof err;
  // SO_ERROR holds the outcome of the background handshake once the socket is writable.
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return IoStatus::kFailed;
  if (err == 0) return IoStatus::kOk;
  return err == ETIMEDOUT ? IoStatus::kTimedOut : IoStatus::kFailed;
}

}  // namespace

int GetDefaultTimeout() {
  return g_defaultTimeoutMs.load();
}

void SetDefaultTimeout(int milliseconds) {
  // Negative values are clamped to 0, which means no limit.
  g_defaultTimeoutMs.store(milliseconds > 0 ? milliseconds : 0);
}

bool SetTimeout(SOCKET s, int milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  // For example, 1500 ms gives tv_sec 1 and tv_usec 500000.
  tv.tv_usec = (milliseconds % 1000) * 1000;
  return setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 &&
         setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

int GetTimeout(SOCKET s) {
  timeval tv{};
  socklen_t len = sizeof tv;
  // Only the send time-out is read; SetTimeout always sets both to the same value.
  if (getsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, &len) != 0) return GetDefaultTimeout();
  return int(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

SOCKET OpenTcp() {
  SOCKET s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) return INVALID_SOCKET;
  if (!SetTimeout(s, GetDefaultTimeout())) {
    close(s);
    return INVALID_SOCKET;
  }
  return s;
}

bool ParseDottedIPv4(const char* text, in_addr* out) {
  in_addr a{};
  if (!text || inet_pton(AF_INET, text, &a) != 1) return false;
  if (out) *out = a;
  return true;
}

bool ResolveIPv4(const char* host, in_addr* out) {
  if (!host || !*host) return false;
  if (ParseDottedIPv4(host, out)) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  // Only the first result is used.
  if (out) *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

bool LookupHostName(const in_addr& address, std::string* name) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = address;
  char host[NI_MAXHOST];
  // NI_NAMEREQD makes the lookup fail when no name exists, instead of returning the address as
  // text.
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                  NI_NAMEREQD) != 0) {
    return false;
  }
  if (name) *name = host;
  return true;
}

std::string FormatIPv4(const in_addr& address) {
  char text[INET_ADDRSTRLEN];
  if (!inet_ntop(AF_INET, &address, text, sizeof text)) return std::string();
  return text;
}

int BindLocalPort(SOCKET s, uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) return 0;
  // Falls back to EINVAL so that a failed bind never returns 0.
  return errno ? errno : EINVAL;
}

uint16_t LocalPort(SOCKET s) {
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &len) != 0) return 0;
  return ntohs(local.sin_port);
}

// A blocking connect waits no longer than the socket's send time-out and
// ends with EINPROGRESS when that runs out. One a signal cut short goes on
// in the background (a restarted one says EALREADY): the time-out is then
// waited for by poll.
IoStatus Connect(SOCKET s, const sockaddr_in& peer) {
  if (connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    return IoStatus::kOk;
  }
  if (errno == EINPROGRESS) return IoStatus::kTimedOut;
  if (errno != EINTR && errno != EALREADY) return IoStatus::kFailed;
  // The wait uses the send time-out, the same limit connect itself honours.
  return AwaitConnection(s, GetTimeout(s));
}

IoStatus SendAll(SOCKET s, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the error comes back as kFailed
    // instead.
    ssize_t n = send(s, p, length, MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      length -= size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // With SO_SNDTIMEO set, a send that runs out of time fails with EAGAIN or EWOULDBLOCK.
    if (n < 0 && IsWouldBlock(errno)) return IoStatus::kTimedOut;
    return IoStatus::kFailed;
  }
  return IoStatus::kOk;
}

IoStatus Receive(SOCKET s, void* buffer, size_t capacity, size_t* received) {
  if (received) *received = 0;
  // An empty buffer reports kOk with nothing received, so a zero count is never mistaken for
  // kClosed.
  if (capacity == 0) return IoStatus::kOk;
  for (;;) {
    ssize_t n = recv(s, buffer, capacity, 0);
    if (n > 0) {
      if (received) *received = size_t(n);
      return IoStatus::kOk;
    }
    if (n == 0) return IoStatus::kClosed;
    if (errno == EINTR) continue;
    return IsWouldBlock(errno) ? IoStatus::kTimedOut : IoStatus::kFailed;
  }
}

IoStatus WaitReadable(SOCKET s, int milliseconds) {
  // Unlike the socket time-out, 0 here means no wait at all.
  if (milliseconds <= 0) return IoStatus::kTimedOut;
  return WaitFor(s, POLLIN, milliseconds);
}

void Close(SOCKET s) {
  if (s == INVALID_SOCKET) return;
  // Unread input at close makes the kernel reset the connection, which can
  // drop our last bytes in flight: discard what has already arrived. With
  // nothing unread, close sends them and then the end of the stream.
  char sink[4096];
  // At most 16 reads of 4096 bytes (64 KiB) are discarded. The loop stops at the end of the stream
  // or when nothing more is waiting.
  for (int i = 0; i < 16; ++i) {
    ssize_t n = recv(s, sink, sizeof sink, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(s);
}

}  // namespace net
