// IPv4 TCP sockets over POSIX. Every wait (connect, send, receive) has a
// time-out, and a time-out is reported apart from other failures so that the
// callers can tell "the server is silent" from "the server refused".
#pragma once
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

typedef int SOCKET;
constexpr SOCKET INVALID_SOCKET = -1;

namespace net {

enum class IoStatus {
  kOk,
  kFailed,    // the call failed (refused, reset, bad socket...)
  kTimedOut,  // nothing happened within the socket's time-out
  kClosed,    // the peer ended the stream (receive only)
};

constexpr int kDefaultTimeoutMs = 60 * 1000;

// Time-out given to every new socket; 0 waits without limit.
int GetDefaultTimeout();
void SetDefaultTimeout(int milliseconds);

// Time-out of one socket, for connect, send and each receive; 0 waits without limit.
bool SetTimeout(SOCKET s, int milliseconds);
int GetTimeout(SOCKET s);

// A new IPv4 stream socket (close-on-exec) with the default time-out, or INVALID_SOCKET.
SOCKET OpenTcp();

// Strict four-part dotted decimal ("192.0.2.7"); no name lookup.
bool ParseDottedIPv4(const char* text, in_addr* out);
// The first IPv4 address of a host name; a dotted address is taken as it is.
bool ResolveIPv4(const char* host, in_addr* out);
// The name the resolver gives for an address (reverse lookup).
bool LookupHostName(const in_addr& address, std::string* name);
std::string FormatIPv4(const in_addr& address);

// Binds to the any-address at a local port (host order); 0 or the errno value.
int BindLocalPort(SOCKET s, uint16_t port);
// The local port (host order) a socket is bound to, or 0.
uint16_t LocalPort(SOCKET s);

// On a blocking socket (as OpenTcp makes it), within its time-out.
IoStatus Connect(SOCKET s, const sockaddr_in& peer);
// Sends every byte, continuing after partial sends.
IoStatus SendAll(SOCKET s, const void* data, size_t length);
// One receive of at most capacity bytes; kClosed when the peer ended the stream.
IoStatus Receive(SOCKET s, void* buffer, size_t capacity, size_t* received);
// Waits until the socket has input (or its end) for at most milliseconds:
// kOk, kTimedOut or kFailed. A caller with a deadline shorter than the
// socket's time-out waits here before its receive.
IoStatus WaitReadable(SOCKET s, int milliseconds);
// Closes after discarding input that has arrived; unsent data still goes out (no reset).
void Close(SOCKET s);

// Owns one socket and closes it when it goes.
class SocketHandle {
 public:
  SocketHandle() = default;
  explicit SocketHandle(SOCKET s) : m_s(s) {}
  SocketHandle(SocketHandle&& o) noexcept : m_s(o.Release()) {}
  SocketHandle& operator=(SocketHandle&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;
  ~SocketHandle() { Reset(); }

  SOCKET Get() const { return m_s; }
  bool IsValid() const { return m_s != INVALID_SOCKET; }
  SOCKET Release() {
    SOCKET s = m_s;
    m_s = INVALID_SOCKET;
    return s;
  }
  void Reset(SOCKET s = INVALID_SOCKET) {
    if (m_s != INVALID_SOCKET) Close(m_s);
    m_s = s;
  }

 private:
  SOCKET m_s = INVALID_SOCKET;
};

}  // namespace net
