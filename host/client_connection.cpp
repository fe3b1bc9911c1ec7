/*
 * Tells whether a request's client is still there by polling and peeking at the connection's
 * socket without blocking, trusting a positive answer for a millisecond and a negative one for
 * good; the process-wide stop flag overrides the socket.
 */
#include "host/client_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> gStopping{false};

// How long a look at the socket stands for the client's presence.
constexpr auto kLookValid = std::chrono::milliseconds(1);

}  // namespace

ClientConnection::ClientConnection(MHD_Connection* c, Clock::time_point seen) : m_seen(seen) {
  const MHD_ConnectionInfo* info =
      c ? MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD) : nullptr;
  if (info) m_fd = info->connect_fd;
}

bool ClientConnection::IsConnected() const {
  if (gStopping.load(std::memory_order_relaxed)) return false;
  // Without a descriptor (no connection, or no info from the library) the client is assumed
  // present.
  if (m_fd < 0) return true;
  if (m_gone) return false;
  const Clock::time_point now = Clock::now();
  if (now - m_seen < kLookValid) return true;
  // Once m_gone is set, later calls return false without looking at the socket.
  m_gone = !LookAtSocket();
  if (!m_gone) m_seen = now;
  return !m_gone;
}

bool ClientConnection::LookAtSocket() const {
  pollfd p{m_fd, POLLIN | POLLRDHUP, 0};
  int n;
  do {
    n = poll(&p, 1, 0);
  } while (n < 0 && errno == EINTR);
  // No event, or a failed poll, is taken as still connected.
  if (n <= 0) return true;
  if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
  // Readable: either the next request's bytes, or the end of the stream.
  char byte;
  ssize_t got;
  do {
    got = recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got > 0) return true;
  // recv giving 0 is an orderly close by the peer; EAGAIN means the readiness has passed, so the
  // client counts as there; any other error counts as gone.
  return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void ClientConnection::BeginShutdown() {
  gStopping.store(true, std::memory_order_relaxed);
}

bool ClientConnection::Stopping() {
  return gStopping.load(std::memory_order_relaxed);
}
