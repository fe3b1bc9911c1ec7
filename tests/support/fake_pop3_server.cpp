#include "tests/support/fake_pop3_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

constexpr int kIdleMs = 5000;

bool SendText(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// One line without CR LF; false when the peer is gone or silent too long.
bool ReadCommandLine(int fd, std::string& pending, std::string& line) {
  for (;;) {
    size_t lf = pending.find('\n');
    if (lf != std::string::npos) {
      line = pending.substr(0, lf);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending.erase(0, lf + 1);
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    int rc = poll(&p, 1, kIdleMs);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    char buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending.append(buf, size_t(n));
  }
}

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

FakePop3Server::FakePop3Server(const Options& options) : options_(options) {
  thread_ = std::thread([this] { Run(); });
}

FakePop3Server::~FakePop3Server() {
  Stop();
}

void FakePop3Server::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  listener_.Close();
}

void FakePop3Server::AddMessage(const std::string& uid, const std::string& text,
                                const std::string& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back(Stored{Message{uid, text, file}, false});
}

std::vector<std::string> FakePop3Server::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

int FakePop3Server::CountCommands(const std::string& verb) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int count = 0;
  for (const std::string& c : commands_) {
    if (Upper(Word(c, 0)) == verb) ++count;
  }
  return count;
}

std::vector<std::string> FakePop3Server::Remaining() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> uids;
  for (const Stored& s : messages_) {
    if (!s.deleted) uids.push_back(s.message.uid);
  }
  return uids;
}

void FakePop3Server::Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  commands_.push_back(line);
}

void FakePop3Server::Run() {
  while (!stop_) {
    int fd = listener_.Accept(100);
    if (fd < 0) continue;
    ++sessions_;
    lastPeerPort_ = PeerPort(fd);
    Serve(fd);
    close(fd);
  }
}

void FakePop3Server::Serve(int fd) {
  if (!SendText(fd, options_.greeting + "\r\n")) return;
  std::vector<bool> marked;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    marked.assign(messages_.size(), false);
  }
  bool loggedIn = false;
  std::string user, pending, line;
  while (!stop_ && ReadCommandLine(fd, pending, line)) {
    Record(line);
    if (!Answer(fd, line, marked, loggedIn, user)) return;
  }
}

// Numbers count the messages present when the session began.
bool FakePop3Server::Answer(int fd, const std::string& line, std::vector<bool>& marked,
                            bool& loggedIn, std::string& user) {
  const std::string verb = Upper(Word(line, 0));
  const std::string arg = Word(line, 1);
  std::lock_guard<std::mutex> lock(mutex_);
  auto present = [&](int n) {
    return n >= 1 && size_t(n) <= marked.size() && !messages_[size_t(n - 1)].deleted &&
           !marked[size_t(n - 1)];
  };
  auto ok = [&](const std::string& text) { return SendText(fd, "+OK " + text + "\r\n"); };
  auto err = [&]() { return SendText(fd, "-ERR\r\n"); };

  if (verb == "QUIT") {
    for (size_t i = 0; i < marked.size(); ++i) {
      if (marked[i]) messages_[i].deleted = true;
    }
    ok("bye");
    return false;
  }
  if (!loggedIn) {
    if (verb == "USER") {
      user = arg;
      return arg == options_.user ? ok("user") : err();
    }
    if (verb == "PASS" && !options_.rpop) {
      loggedIn = user == options_.user && line.size() > 5 && line.substr(5) == options_.password;
      return loggedIn ? ok("logged in") : err();
    }
    if (verb == "APOP") {
      loggedIn = !options_.apopDigest.empty() && arg == options_.user &&
                 Word(line, 2) == options_.apopDigest;
      return loggedIn ? ok("logged in") : err();
    }
    if (verb == "RPOP" && options_.rpop) {
      loggedIn = user == options_.user && arg == options_.user;
      return loggedIn ? ok("trusted") : err();
    }
    return err();
  }
  const int n = std::atoi(arg.c_str());
  const bool hasArg = !arg.empty();
  if (verb == "STAT") {
    int count = 0;
    size_t size = 0;
    for (size_t i = 0; i < marked.size(); ++i) {
      if (present(int(i + 1))) ++count, size += messages_[i].message.text.size();
    }
    return ok(std::to_string(count) + " " + std::to_string(size));
  }
  if (verb == "LIST" || (verb == "UIDL" && options_.uidl) || (verb == "XFLN" && options_.xfln)) {
    auto field = [&](int i) {
      const Message& m = messages_[size_t(i - 1)].message;
      if (verb == "LIST") return std::to_string(m.text.size());
      if (verb == "UIDL") return m.uid;
      return m.uid + " " + m.file;
    };
    if (hasArg) return present(n) ? ok(arg + " " + field(n)) : err();
    std::string listing = "+OK\r\n";
    for (size_t i = 1; i <= marked.size(); ++i) {
      if (present(int(i))) listing += std::to_string(i) + " " + field(int(i)) + "\r\n";
    }
    return SendText(fd, listing + ".\r\n");
  }
  if (verb == "TOP" && options_.top) {
    return present(n) ? SendMessage(fd, n, std::atoi(Word(line, 2).c_str()), false) : err();
  }
  if (verb == "RETR") {
    if (!present(n)) return err();
    const bool drop = options_.dropAfterRetr == n;
    return SendMessage(fd, n, -1, drop && options_.dropMidMessage) && !drop;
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
  std::vector<std::string> lines = SplitLines(messages_[size_t(number - 1)].message.text);
  std::string reply = "+OK\r\n";
  bool inHeader = true;
  int body = 0;
  size_t count = cut ? lines.size() / 2 : lines.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    if (!inHeader && bodyLines >= 0 && body++ >= bodyLines) break;
    if (line.empty()) inHeader = false;
    reply += (!line.empty() && line[0] == '.' ? "." : "") + line + "\r\n";
  }
  if (!cut) reply += ".\r\n";
  return SendText(fd, reply);
}
