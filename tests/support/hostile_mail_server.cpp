/*
 * Runs a test-supplied script for each accepted loopback connection, one at a time, on a thread
 * the constructor starts. It also gives scripts helpers that answer, send, trickle or wait while
 * watching both the stop flag and the client. Each helper returns once the client closes or stop
 * is set.
 */
#include "tests/support/hostile_mail_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// True once the client has closed its end (or the connection broke).
bool ClientGone(int fd) {
  // A zero timeout makes this a check, not a wait; pending data means the client is still there,
  // so only a peeked zero-byte read counts as a close.
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLERR | POLLHUP)) return true;
  char byte;
  return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// All of text, waiting for room as long as the client is there; false once
// it has gone or stop is set.
bool SendWhileWanted(int fd, const std::atomic<bool>& stop, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    if (stop) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 100) <= 0) {
      if (ClientGone(fd)) return false;
      continue;
    }
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE.
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

}  // namespace

HostileMailServer::HostileMailServer(Script script)
    : m_script(std::move(script)), m_thread([this] {
        while (!m_stop) {
          int fd = m_listener.Accept(100);
          if (fd < 0) continue;
          ++m_sessions;
          m_script(fd, m_stop);
          close(fd);
          ++m_finished;
        }
      }) {}

HostileMailServer::~HostileMailServer() {
  Stop();
}

void HostileMailServer::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

bool AnswerCommands(int fd, const std::atomic<bool>& stop,
                    const std::function<bool(const std::string&, std::string&)>& answer) {
  std::string pending, line;
  while (!stop && ReadCommandLine(fd, pending, line, 3000)) {
    std::string reply;
    const bool more = answer(line, reply);
    // An empty reply sends nothing; true comes back only when answer asked to end, false when the
    // client went, stop was set or a send failed.
    if (!reply.empty() && !SendWhileWanted(fd, stop, reply)) return false;
    if (!more) return true;
  }
  return false;
}

void SendEndlessly(int fd, const std::atomic<bool>& stop, const std::string& text, size_t most) {
  // Many copies per send, so the client and not this loop sets the pace.
  std::string block;
  while (block.size() < 64 * 1024) block += text;
  // Example: a 10-byte text makes a 65540-byte block; counting whole blocks can pass most by up to
  // one block.
  for (size_t sent = 0; sent < most; sent += block.size()) {
    if (!SendWhileWanted(fd, stop, block)) return;
  }
  StaySilent(fd, stop);
}

void Trickle(int fd, const std::atomic<bool>& stop, const std::string& text, int intervalMs) {
  for (char c : text) {
    // The wait is rounded up to 50 ms steps, e.g. 120 ms sleeps three times; an interval of 0 or
    // less sends at once.
    for (int waited = 0; waited < intervalMs; waited += 50) {
      if (stop || ClientGone(fd)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!SendWhileWanted(fd, stop, std::string(1, c))) return;
  }
}

void StaySilent(int fd, const std::atomic<bool>& stop) {
  while (!stop && !ClientGone(fd)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
