// A mail server on 127.0.0.1 that misbehaves on purpose: it runs a script of
// the test's own on each connection (one at a time, on a thread of its own),
// so a test can stream without end, announce sizes it never sends, trickle
// or fall silent. Every script ends when Stop is asked or the client goes.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/loopback_listener.h"

class HostileMailServer {
 public:
  // One session: the connection and whether the test wants the server to stop.
  typedef std::function<void(int fd, const std::atomic<bool>& stop)> Script;

  explicit HostileMailServer(Script script);
  ~HostileMailServer();
  HostileMailServer(const HostileMailServer&) = delete;
  HostileMailServer& operator=(const HostileMailServer&) = delete;

  uint16_t Port() const { return m_listener.Port(); }
  int Sessions() const { return m_sessions; }
  // Sessions whose script has ended and whose connection is closed.
  int Finished() const { return m_finished; }
  void Stop();

 private:
  Script m_script;
  LoopbackListener m_listener;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_sessions{0};
  std::atomic<int> m_finished{0};
  std::thread m_thread;
};

// Reads command lines and answers each with answer(line) until the client
// goes or answer returns false (the hostile part then follows in the script).
// Each answer is sent as it is, so it carries its own CR LF ends.
bool AnswerCommands(int fd, const std::atomic<bool>& stop,
                    const std::function<bool(const std::string& line, std::string& reply)>& answer);
// Sends text again and again until the client goes or stop is set; after
// `most` bytes (which no well-bounded client holds) it falls silent instead,
// so that a client without bounds fails its test without taking the machine.
void SendEndlessly(int fd, const std::atomic<bool>& stop, const std::string& text,
                   size_t most = size_t(64) << 20);
// Sends one byte of text every intervalMs until it is all sent, the client
// goes or stop is set.
void Trickle(int fd, const std::atomic<bool>& stop, const std::string& text, int intervalMs);
// Sends nothing until the client goes or stop is set.
void StaySilent(int fd, const std::atomic<bool>& stop);
