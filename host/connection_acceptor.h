// Takes the new connections off the listening socket and hands each to the
// event threads. The library's own listener lets whichever event thread wakes
// first accept a burst of new connections (up to ten at a time), so clients
// that connect together can all land on one or two threads while the others
// idle, and stay there for as long as they keep their connections. Handed
// over one by one, the library spreads them over its threads by descriptor
// number, as evenly as they come.
#pragma once
#include <microhttpd.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/file_descriptor.h"

class ConnectionAcceptor {
 public:
  ConnectionAcceptor() = default;
  ~ConnectionAcceptor() { Stop(); }
  ConnectionAcceptor(const ConnectionAcceptor&) = delete;
  ConnectionAcceptor& operator=(const ConnectionAcceptor&) = delete;

  // Opens the listening socket; false with the reason when it cannot.
  bool Listen(const sockaddr_in& address, std::string* error);
  // Accepts on a thread of its own for daemon, which must outlive Stop.
  void Start(MHD_Daemon* daemon);
  // Stops accepting; connections handed over stay with the daemon.
  void Stop();
  // The port listened on (the chosen one when the address gave 0).
  uint16_t Port() const;

 private:
  void Accept();

  FileDescriptor m_socket;
  MHD_Daemon* m_daemon = nullptr;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};
