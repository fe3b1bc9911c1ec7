// A scripted mail server for the connection tests: it listens on 127.0.0.1,
// accepts one connection and runs its script on it on a thread of its own.
#pragma once
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "tests/support/loopback_listener.h"

class ScriptedServer {
 public:
  explicit ScriptedServer(std::function<void(int fd)> script)
      : m_thread([this, script] {
          int fd = m_listener.Accept(5000);
          if (fd < 0) return;
          script(fd);
          close(fd);
        }) {}
  ~ScriptedServer() { Join(); }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int Port() const { return m_listener.Port(); }
  // Waits until the script has run.
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  LoopbackListener m_listener;
  std::thread m_thread;
};

// False once the peer has gone.
inline bool SendBytes(int fd, const std::string& bytes) {
  return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}
