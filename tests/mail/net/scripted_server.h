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
      : thread_([this, script] {
          int fd = listener_.Accept(5000);
          if (fd < 0) return;
          script(fd);
          close(fd);
        }) {}
  ~ScriptedServer() { Join(); }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int Port() const { return listener_.Port(); }
  // Waits until the script has run.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  LoopbackListener listener_;
  std::thread thread_;
};

// False once the peer has gone.
inline bool SendBytes(int fd, const std::string& bytes) {
  return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}
