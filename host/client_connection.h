// Whether the client of a request is still connected, for a module that asks
// through its control block while the request runs in the connection's
// thread. Once the server begins to stop, every client counts as gone, so the
// work in flight ends and the stop does not wait for it.
#pragma once
#include <microhttpd.h>

class ClientConnection {
 public:
  explicit ClientConnection(MHD_Connection* c);

  // false once the peer has closed or reset the connection (a pending
  // request byte still counts as connected), or the server is stopping.
  bool IsConnected() const;

  // From now on no client of this process counts as connected.
  static void BeginShutdown();
  static bool Stopping();

 private:
  int m_fd = -1;
};
