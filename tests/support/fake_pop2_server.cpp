/*
 * Runs a scripted POP2 dialogue on a thread the constructor starts: Run accepts one connection at
 * a time, Serve greets it and feeds each command line to Answer, and the connection closes when
 * Answer returns false or Stop is set. Message texts, their deleted flags, the options and the
 * command log are shared with the test's thread under m_mutex. Login and selection live in a
 * per-connection Session. ACKD deletes at once, so Remaining shows the deletion before the session
 * ends.
 */
#include "tests/support/fake_pop2_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Made fresh for each connection in Serve, so no login or selection carries over to the next
// session.
struct FakePop2Server::Session {
  bool loggedIn = false;
  int current = 0;  // the message READ selected, 0: none
};

std::string MakePop2Message(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

FakePop2Server::FakePop2Server(const Options& options) : m_options(options) {
  m_thread = std::thread([this] { Run(); });
}

FakePop2Server::~FakePop2Server() {
  Stop();
}

void FakePop2Server::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  m_listener.Close();
}

void FakePop2Server::AddMessage(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_messages.push_back(text);
  m_deleted.push_back(false);
}

void FakePop2Server::SetOptions(const Options& options) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_options = options;
}

std::vector<std::string> FakePop2Server::Commands() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_commands;
}

void FakePop2Server::ClearCommands() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_commands.clear();
}

std::vector<std::string> FakePop2Server::Remaining() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> texts;
  for (size_t i = 0; i < m_messages.size(); ++i) {
    if (!m_deleted[i]) texts.push_back(m_messages[i]);
  }
  return texts;
}

void FakePop2Server::Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_commands.push_back(line);
}

void FakePop2Server::Run() {
  while (!m_stop) {
    // A negative result (no client within the wait) loops back so m_stop is checked again, which
    // lets Stop join the thread.
    int fd = m_listener.Accept(100);
    if (fd < 0) continue;
    ++m_sessions;
    Serve(fd);
    close(fd);
  }
}

void FakePop2Server::Serve(int fd) {
  if (!SendText(fd, "+ POP2 server ready\r\n")) return;
  Session session;
  std::string pending, line;
  while (!m_stop && ReadCommandLine(fd, pending, line)) {
    Record(line);
    if (!Answer(fd, line, session)) return;
  }
}

// Every answer of a message state: "=size" of the selected message, "=0"
// when there is none (past the end, or deleted).
bool FakePop2Server::Answer(int fd, const std::string& line, Session& session) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::string verb = line.substr(0, line.find(' '));
  const int count = int(m_messages.size());
  auto sizeLine = [&](int number) {
    const bool present = number >= 1 && number <= count && !m_deleted[size_t(number - 1)];
    // A replaced size is announced only for a present message; an absent one still gets =0.
    if (present && !m_options.announcedSize.empty()) return "=" + m_options.announcedSize + "\r\n";
    return "=" + std::to_string(present ? m_messages[size_t(number - 1)].size() : 0) + "\r\n";
  };
  if (verb == "HELO") {
    if (line != "HELO " + m_options.user + " " + m_options.password) {
      // HELO must equal the exact string with single spaces; a mismatch answers with an error and
      // ends the session through the false result.
      return SendText(fd, "- no such mailbox\r\n") && false;
    }
    session.loggedIn = true;
    return SendText(fd, "#" + std::to_string(count) + "\r\n");
  }
  if (verb == "QUIT") return SendText(fd, "+ bye\r\n") && false;
  if (!session.loggedIn) return SendText(fd, "- log in first\r\n");
  if (verb == "READ") {
    session.current = std::atoi(line.c_str() + 5);
    return SendText(fd, sizeLine(session.current));
  }
  const int n = session.current;
  const bool present = n >= 1 && n <= count && !m_deleted[size_t(n - 1)];
  if (verb == "RETR") {
    if (!present) return SendText(fd, "- no message\r\n");
    if (!SendText(fd, m_messages[size_t(n - 1)])) return false;
    // Returning false closes the connection before any ACKS or ACKD, so the message stays
    // undeleted.
    return m_options.dropAfterMessage != n;
  }
  if (verb == "ACKS" || verb == "ACKD") {
    if (verb == "ACKD") {
      if (m_options.refuseAckd) return SendText(fd, "- not deleted\r\n");
      if (present) m_deleted[size_t(n - 1)] = true;
    }
    // Both acknowledgements move on to the next number, even for an absent message; a refused ACKD
    // returns earlier and keeps the selection. E.g. after READ 2, ACKD deletes message 2 and
    // answers with message 3's size.
    session.current = n + 1;
    return SendText(fd, sizeLine(session.current));
  }
  return SendText(fd, "- unknown command\r\n");
}
