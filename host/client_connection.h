// Whether the client of a request is still connected, for a module that asks
// through its control block while the request runs in the connection's
// thread. Once the server begins to stop, every client counts as gone, so the
// work in flight ends and the stop does not wait for it.
#pragma once
#include <microhttpd.h>

#include <chrono>

class ClientConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // seen: when the client was last known to be there (its request came in).
  explicit ClientConnection(MHD_Connection* c, Clock::time_point seen = Clock::time_point());

  // false once the peer has closed or reset the connection (a pending
  // request byte still counts as connected), or the server is stopping. The
  // socket is looked at no more than once a millisecond: a module that asks
  // before each of many small writes, or a short page written just after its
  // request came, costs no system call per write.
  bool IsConnected() const;

  // From now on no client of this process counts as connected.
  static void BeginShutdown();
  static bool Stopping();

 private:
  bool LookAtSocket() const;

  int m_fd = -1;
  mutable Clock::time_point m_seen;  // when the socket last showed the client there
  mutable bool m_gone = false;
};
