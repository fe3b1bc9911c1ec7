#include "host/connection_acceptor.h"

#include <errno.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

bool ConnectionAcceptor::Listen(const sockaddr_in& address, std::string* error) {
  m_socket.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  if (m_socket.Get() < 0 ||
      setsockopt(m_socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_socket.Get(), SOMAXCONN) != 0) {
    *error = std::strerror(errno);
    m_socket.Reset(-1);
    return false;
  }
  return true;
}

void ConnectionAcceptor::Start(MHD_Daemon* daemon) {
  m_daemon = daemon;
  m_stopping = false;
  m_thread = std::thread(&ConnectionAcceptor::Accept, this);
}

void ConnectionAcceptor::Stop() {
  m_stopping = true;
  // A listening socket shut down wakes the accept waiting on it.
  if (m_socket.Get() >= 0) shutdown(m_socket.Get(), SHUT_RDWR);
  if (m_thread.joinable()) m_thread.join();
  m_socket.Reset(-1);
}

uint16_t ConnectionAcceptor::Port() const {
  sockaddr_in bound;
  socklen_t length = sizeof bound;
  if (m_socket.Get() < 0 ||
      getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return 0;
  }
  return ntohs(bound.sin_port);
}

// The daemon takes each socket, and closes it itself when it refuses it (at
// its limits, or by the per-address count).
void ConnectionAcceptor::Accept() {
  while (!m_stopping) {
    sockaddr_in peer;
    socklen_t length = sizeof peer;
    const int fd = accept4(m_socket.Get(), reinterpret_cast<sockaddr*>(&peer), &length,
                           SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      MHD_add_connection(m_daemon, fd, reinterpret_cast<const sockaddr*>(&peer), length);
      continue;
    }
    if (m_stopping) break;
    // Out of descriptors or memory: a pause, not a spin, until some close.
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
