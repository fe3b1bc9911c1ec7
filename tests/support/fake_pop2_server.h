// A scripted POP2 server on 127.0.0.1 (no POP2 server is packaged to test
// against). It serves one session at a time on a thread of its own, records
// every command line, answers READ with the message's exact byte count and
// deletes a message at its ACKD. It can refuse HELO, drop the connection
// after sending a message, announce a size of its choosing, and refuse ACKD.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

class FakePop2Server {
 public:
  struct Options {
    std::string user = "alice";
    std::string password = "secret";
    // After sending this message (number, 0: never) the server closes the
    // connection before any acknowledgement.
    int dropAfterMessage = 0;
    // The size READ announces instead of the true one (empty: the true one).
    std::string announcedSize;
    bool refuseAckd = false;
  };

  explicit FakePop2Server(const Options& options);
  ~FakePop2Server();
  FakePop2Server(const FakePop2Server&) = delete;
  FakePop2Server& operator=(const FakePop2Server&) = delete;

  // The message's bytes as sent (its line ends included); numbered from 1.
  void AddMessage(const std::string& text);
  uint16_t Port() const { return m_listener.Port(); }
  std::vector<std::string> Commands() const;
  void ClearCommands();
  // The texts still on the server.
  std::vector<std::string> Remaining() const;
  int Sessions() const { return m_sessions; }
  void SetOptions(const Options& options);
  void Stop();

 private:
  struct Session;
  void Run();
  void Serve(int fd);
  bool Answer(int fd, const std::string& line, Session& session);
  void Record(const std::string& line);

  Options m_options;
  LoopbackListener m_listener;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_messages;
  std::vector<bool> m_deleted;
  std::vector<std::string> m_commands;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_sessions{0};
  std::thread m_thread;
};

// CR LF after every line.
std::string MakePop2Message(const std::vector<std::string>& lines);
