/*
 * Plays a POP3 server over loopback on its own thread: Run accepts one connection at a time, and
 * Serve greets it and passes each command line to Answer until Answer returns false, the client
 * closes or Stop is set. Stored messages with their deleted flags and the command log are shared
 * with the test's thread under m_mutex. Each session keeps its own login, USER name and DELE
 * marks, sized to the messages present when it began. Marks become deletions only at QUIT, so a
 * dropped session leaves every message on the server.
 */
#include "tests/support/fake_pop3_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Splits on CR LF only; a lone LF stays inside a line. A final CR LF yields no empty last line,
// while an empty line between two CR LFs is kept as "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The word at a zero-based index, split on whitespace; empty when the line has fewer words.
std::string Word(const std::string& line, int index) {
  std::istringstream in(line);
  std::string word;
  for (int i = 0; i <= index; ++i) {
    if (!(in >> word)) return std::string();
  }
  return word;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string MakeMessageText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

FakePop3Server::FakePop3Server(const Options& options) : m_options(options) {
  m_thread = std::thread([this] { Run(); });
}

FakePop3Server::~FakePop3Server() {
  Stop();
}

void FakePop3Server::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  m_listener.Close();
}

void FakePop3Server::AddMessage(const std::string& uid, const std::string& text,
                                const std::string& file) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_messages.push_back(Stored{Message{uid, text, file}, false});
}

std::vector<std::string> FakePop3Server::Commands() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_commands;
}

// Counts across every recorded line of every session, comparing the upper-cased first word with
// verb, so verb must be given in upper case.
int FakePop3Server::CountCommands(const std::string& verb) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  int count = 0;
  for (const std::string& c : m_commands) {
    if (Upper(Word(c, 0)) == verb) ++count;
  }
  return count;
}

std::vector<std::string> FakePop3Server::Remaining() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> uids;
  for (const Stored& s : m_messages) {
    if (!s.deleted) uids.push_back(s.message.uid);
  }
  return uids;
}

std::vector<std::string> FakePop3Server::RemainingTexts() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> texts;
  for (const Stored& s : m_messages) {
    if (!s.deleted) texts.push_back(s.message.text);
  }
  return texts;
}

void FakePop3Server::Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_commands.push_back(line);
}

void FakePop3Server::Run() {
  while (!m_stop) {
    int fd = m_listener.Accept(100);
    if (fd < 0) continue;
    ++m_sessions;
    m_lastPeerPort = PeerPort(fd);
    Serve(fd);
    close(fd);
  }
}

void FakePop3Server::Serve(int fd) {
  if (!SendText(fd, m_options.greeting + "\r\n")) return;
  std::vector<bool> marked;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Marks cover only the messages present now; messages added later are never present to this
    // session.
    marked.assign(m_messages.size(), false);
  }
  bool loggedIn = false;
  std::string user, pending, line;
  while (!m_stop && ReadCommandLine(fd, pending, line)) {
    Record(line);
    // The command just taken plus each further line end already buffered, i.e. lines the client
    // sent before seeing this answer; a client that waits for every reply gives 1.
    const int inFlight = 1 + int(std::count(pending.begin(), pending.end(), '\n'));
    if (inFlight > m_mostInFlight) m_mostInFlight = inFlight;
    if (!Answer(fd, line, marked, loggedIn, user)) return;
  }
}

// Numbers count the messages present when the session began.
bool FakePop3Server::Answer(int fd, const std::string& line, std::vector<bool>& marked,
                            bool& loggedIn, std::string& user) {
  const std::string verb = Upper(Word(line, 0));
  const std::string arg = Word(line, 1);
  std::lock_guard<std::mutex> lock(m_mutex);
  // Present means within this session's range, not deleted by an earlier session's QUIT, and not
  // marked in this one.
  auto present = [&](int n) {
    return n >= 1 && size_t(n) <= marked.size() && !m_messages[size_t(n - 1)].deleted &&
           !marked[size_t(n - 1)];
  };
  auto ok = [&](const std::string& text) { return SendText(fd, "+OK " + text + "\r\n"); };
  auto err = [&]() { return SendText(fd, "-ERR\r\n"); };

  if (verb == "QUIT") {
    for (size_t i = 0; i < marked.size(); ++i) {
      if (marked[i]) m_messages[i].deleted = true;
    }
    // The send's result is ignored because the session ends either way.
    ok("bye");
    return false;
  }
  if (!loggedIn) {
    if (verb == "USER") {
      user = arg;
      return arg == m_options.user ? ok("user") : err();
    }
    // With rpop set, PASS falls through to the error below.
    if (verb == "PASS" && !m_options.rpop) {
      // The password is everything after the first five characters, so it may hold spaces; without
      // a matching USER first it fails.
      loggedIn = user == m_options.user && line.size() > 5 && line.substr(5) == m_options.password;
      return loggedIn ? ok("logged in") : err();
    }
    if (verb == "APOP") {
      // An empty apopDigest refuses every APOP, whatever digest is given.
      loggedIn = !m_options.apopDigest.empty() && arg == m_options.user &&
                 Word(line, 2) == m_options.apopDigest;
      return loggedIn ? ok("logged in") : err();
    }
    if (verb == "RPOP" && m_options.rpop) {
      // Logs in without a password when USER named the configured user and RPOP repeats that name.
      loggedIn = user == m_options.user && arg == m_options.user;
      return loggedIn ? ok("trusted") : err();
    }
    return err();
  }
  if (verb == "CAPA") {
    // Reached only after login; before it, CAPA gets -ERR like any other unknown command.
    if (!m_options.capa) return err();
    std::string capabilities = "+OK\r\nUSER\r\n";
    if (m_options.top) capabilities += "TOP\r\n";
    if (m_options.uidl) capabilities += "UIDL\r\n";
    if (m_options.pipelining) capabilities += "PIPELINING\r\n";
    return SendText(fd, capabilities + ".\r\n");
  }
  // A missing or non-numeric argument gives 0, which is never present.
  const int n = std::atoi(arg.c_str());
  const bool hasArg = !arg.empty();
  if (verb == "STAT") {
    int count = 0;
    size_t size = 0;
    for (size_t i = 0; i < marked.size(); ++i) {
      if (present(int(i + 1))) ++count, size += m_messages[i].message.text.size();
    }
    return ok(std::to_string(count) + " " + std::to_string(size));
  }
  if (verb == "LIST" || (verb == "UIDL" && m_options.uidl) || (verb == "XFLN" && m_options.xfln)) {
    auto field = [&](int i) {
      const Message& m = m_messages[size_t(i - 1)].message;
      if (verb == "LIST") return std::to_string(m.text.size());
      if (verb == "UIDL") return m.uid;
      return m.uid + " " + m.file;
    };
    // With an argument, one +OK line answers; without one, a multi-line listing of present
    // messages ends in a dot line.
    if (hasArg) return present(n) ? ok(arg + " " + field(n)) : err();
    std::string listing = "+OK\r\n";
    for (size_t i = 1; i <= marked.size(); ++i) {
      if (present(int(i))) listing += std::to_string(i) + " " + field(int(i)) + "\r\n";
    }
    return SendText(fd, listing + ".\r\n");
  }
  if (verb == "TOP" && m_options.top) {
    return present(n) ? SendMessage(fd, n, std::atoi(Word(line, 2).c_str()), false) : err();
  }
  if (verb == "RETR") {
    if (!present(n)) return err();
    const bool drop = m_options.dropAfterRetr == n;
    // For the RETR to drop, false is returned even when the send worked, so the connection closes
    // and this session's DELE marks are lost.
    return SendMessage(fd, n, -1, drop && m_options.dropMidMessage) && !drop;
  }
  if (verb == "DELE") {
    if (!present(n)) return err();
    marked[size_t(n - 1)] = true;
    return ok("deleted");
  }
  return err();
}

// bodyLines < 0: the whole message. cut: only its first half, then silence.
bool FakePop3Server::SendMessage(int fd, int number, int bodyLines, bool cut) {
  std::vector<std::string> lines = SplitLines(m_messages[size_t(number - 1)].message.text);
  std::string reply = "+OK\r\n";
  bool inHeader = true;
  int body = 0;
  size_t count = cut ? lines.size() / 2 : lines.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    // Example TOP 3 2: header lines and the blank line go out, then two body lines; at the third
    // body line body is 2 and the loop breaks. With cut, a six-line message sends three lines and
    // no closing dot.
    if (!inHeader && bodyLines >= 0 && body++ >= bodyLines) break;
    if (line.empty()) inHeader = false;
    // A line starting with a dot gets one more dot, so only the closing line is a lone dot.
    reply += (!line.empty() && line[0] == '.' ? "." : "") + line + "\r\n";
  }
  if (!cut) reply += ".\r\n";
  return SendText(fd, reply);
}
