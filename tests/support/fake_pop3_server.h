// A scripted POP3 server on 127.0.0.1 for what a real server cannot show:
// RPOP, the local server's XFLN, servers without UIDL or TOP, odd ids, and a
// connection that breaks mid-dialogue. It serves one session at a time on a
// thread of its own, records every command line, and deletes messages only
// at a QUIT, as POP3 does.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

class FakePop3Server {
 public:
  struct Message {
    std::string uid;
    std::string text;  // lines ending in CR LF
    std::string file;  // the name XFLN gives for it
  };

  struct Options {
    std::string greeting = "+OK POP3 server ready";
    std::string user = "alice";
    std::string password = "secret";
    // The digest an "APOP user digest" line must carry (empty: APOP refused).
    std::string apopDigest;
    bool rpop = false;  // "RPOP user" after USER logs in
    bool uidl = true;
    bool top = true;
    bool xfln = false;
    // CAPA is answered (else refused), and names PIPELINING when asked.
    bool capa = true;
    bool pipelining = false;
    // After the reply to this RETR (message number, 0: never) the server
    // closes the connection; with dropMidMessage it sends only part of it.
    int dropAfterRetr = 0;
    bool dropMidMessage = false;
  };

  explicit FakePop3Server(const Options& options);
  ~FakePop3Server();
  FakePop3Server(const FakePop3Server&) = delete;
  FakePop3Server& operator=(const FakePop3Server&) = delete;

  // Messages are numbered from 1 in the order added; add them before the
  // session that should see them.
  void AddMessage(const std::string& uid, const std::string& text, const std::string& file = "");

  uint16_t Port() const { return m_listener.Port(); }
  // Every command line of every session, in order.
  std::vector<std::string> Commands() const;
  // The commands of the last session that began with this verb.
  int CountCommands(const std::string& verb) const;
  // The uids still on the server.
  std::vector<std::string> Remaining() const;
  // The texts of the messages still on the server.
  std::vector<std::string> RemainingTexts() const;
  int Sessions() const { return m_sessions; }
  // The most command lines that had arrived before the first of them was
  // answered: above 1 only for a client that pipelines.
  int MostCommandsInFlight() const { return m_mostInFlight; }
  // The client's port of the last session.
  uint16_t LastPeerPort() const { return m_lastPeerPort; }

  // Stops accepting and waits for the session thread.
  void Stop();

 private:
  struct Stored {
    Message message;
    bool deleted = false;
  };
  void Run();
  void Serve(int fd);
  // false when the session ends.
  bool Answer(int fd, const std::string& line, std::vector<bool>& marked, bool& loggedIn,
              std::string& user);
  bool SendMessage(int fd, int number, int lines, bool cut);
  void Record(const std::string& line);

  Options m_options;
  LoopbackListener m_listener;
  mutable std::mutex m_mutex;
  std::vector<Stored> m_messages;
  std::vector<std::string> m_commands;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_sessions{0};
  std::atomic<int> m_mostInFlight{0};
  std::atomic<uint16_t> m_lastPeerPort{0};
  std::thread m_thread;
};

// Joins header and body lines into message text with CR LF line ends.
std::string MakeMessageText(const std::vector<std::string>& lines);
