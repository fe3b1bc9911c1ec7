// The floor of a page: the very mail server dialogue qnhttpd sends for it,
// replayed by a plain blocking client as fast as the mail server answers.
//
//   mail_floor_client --port P --protocol pop3|imap --script FILE
//                     [--connections N] [--seconds S | --rounds K]
//
// FILE holds one command a line, as sent (without CRLF); a line "--" ends a
// session, so a round of several sessions (a login and the list after it)
// opens one connection for each. N threads each repeat rounds until S
// seconds have passed, or K rounds each. A POP3 reply is one line, or up to
// the "." line after +OK to RETR, TOP, CAPA and an argument-less LIST or UIDL;
// an IMAP4 reply ends at the line of the command's tag, literals skipped. A
// refusal (-ERR, NO, BAD) fails the run: a floor that skips work is no floor.
//
// Prints "rounds R seconds S rate X/s median_ms M min_ms A max_ms B cpu_ms C"
// on one line: round times measured per round, C the client's own CPU.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the RETR of every message of a huge mailbox's largest.
constexpr int kReplySeconds = 300;

enum class Protocol { kPop3, kImap };

using Session = std::vector<std::string>;

struct Options {
  int port = 0;
  Protocol protocol = Protocol::kPop3;
  std::string script;
  int connections = 1;
  double seconds = 0;
  long rounds = 0;
};

class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Fd() const { return m_fd; }

 private:
  int m_fd;
};

// Buffered reading of one connection's replies.
class Reader {
 public:
  explicit Reader(int fd) : m_fd(fd), m_buffer(1 << 16) {}

  // The next line with its CRLF into `line`; false at the end or an error.
  bool Line(std::string& line) {
    line.clear();
    for (;;) {
      char* start = m_buffer.data() + m_begin;
      char* end = m_buffer.data() + m_end;
      char* nl = static_cast<char*>(memchr(start, '\n', size_t(end - start)));
      if (nl) {
        line.append(start, size_t(nl + 1 - start));
        m_begin += size_t(nl + 1 - start);
        return true;
      }
      line.append(start, size_t(end - start));
      if (!Fill()) return false;
    }
  }

  // Passes over `count` bytes (an IMAP4 literal).
  bool Skip(size_t count) {
    while (count > 0) {
      if (m_begin == m_end && !Fill()) return false;
      size_t take = std::min(count, m_end - m_begin);
      m_begin += take;
      count -= take;
    }
    return true;
  }

 private:
  bool Fill() {
    m_begin = m_end = 0;
    ssize_t got = recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
    if (got <= 0) return false;
    m_end = size_t(got);
    return true;
  }

  int m_fd;
  std::vector<char> m_buffer;
  size_t m_begin = 0;
  size_t m_end = 0;
};

bool StartsWithWord(const std::string& text, const char* word) {
  size_t n = strlen(word);
  return text.size() >= n && strncasecmp(text.c_str(), word, n) == 0 &&
         (text.size() == n || text[n] == ' ');
}

bool Pop3MultiLine(const std::string& command) {
  if (StartsWithWord(command, "RETR") || StartsWithWord(command, "TOP") ||
      StartsWithWord(command, "CAPA")) {
    return true;
  }
  return strcasecmp(command.c_str(), "LIST") == 0 || strcasecmp(command.c_str(), "UIDL") == 0;
}

bool Pop3Reply(Reader& reader, const std::string& command) {
  std::string line;
  if (!reader.Line(line) || line.compare(0, 3, "+OK") != 0) return false;
  if (!Pop3MultiLine(command)) return true;
  while (reader.Line(line)) {
    if (line == ".\r\n") return true;
  }
  return false;
}

// The byte count of a literal announced at the end of `line`, or -1.
long LiteralSize(const std::string& line) {
  if (line.size() < 5 || line.compare(line.size() - 3, 3, "}\r\n") != 0) return -1;
  size_t open = line.rfind('{');
  if (open == std::string::npos) return -1;
  char* end = nullptr;
  long size = strtol(line.c_str() + open + 1, &end, 10);
  return end && *end == '}' ? size : -1;
}

bool ImapReply(Reader& reader, const std::string& command) {
  std::string tag = command.substr(0, command.find(' ')) + " ";
  std::string line;
  for (;;) {
    if (!reader.Line(line)) return false;
    for (long size = LiteralSize(line); size >= 0; size = LiteralSize(line)) {
      if (!reader.Skip(size_t(size)) || !reader.Line(line)) return false;
    }
    if (line.compare(0, tag.size(), tag) == 0) {
      return line.compare(tag.size(), 3, "OK ") == 0 || line.compare(tag.size(), 4, "OK\r\n") == 0;
    }
  }
}

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A server that stops answering fails the run rather than holding it.
  timeval limit{kReplySeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

bool SendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// One session on a new connection; an empty string, or what went wrong.
std::string RunSession(const Options& options, const Session& session) {
  Socket socket(Connect(options.port));
  if (socket.Fd() < 0) return "connect: " + std::string(strerror(errno));
  Reader reader(socket.Fd());
  std::string greeting;
  if (!reader.Line(greeting)) return "no greeting";
  for (const std::string& command : session) {
    if (!SendAll(socket.Fd(), command + "\r\n")) return "send: " + command;
    bool ok = options.protocol == Protocol::kPop3 ? Pop3Reply(reader, command)
                                                  : ImapReply(reader, command);
    if (!ok) return "refused or cut: " + command;
  }
  return std::string();
}

struct Results {
  std::mutex lock;
  std::vector<double> rounds;  // seconds each
  std::string failure;
};

void Worker(const Options& options, const std::vector<Session>& script, Clock::time_point stop,
            Results& results) {
  std::vector<double> times;
  std::string failure;
  for (long done = 0; failure.empty(); ++done) {
    if (options.rounds ? done >= options.rounds : Clock::now() >= stop) break;
    Clock::time_point start = Clock::now();
    for (const Session& session : script) {
      failure = RunSession(options, session);
      if (!failure.empty()) break;
    }
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::lock_guard<std::mutex> hold(results.lock);
  results.rounds.insert(results.rounds.end(), times.begin(), times.end());
  if (results.failure.empty()) results.failure = failure;
}

// The user and system CPU this process has spent.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool ReadScript(const std::string& path, std::vector<Session>& script) {
  std::ifstream in(path);
  if (!in) return false;
  script.assign(1, Session());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "--") {
      if (!script.back().empty()) script.emplace_back();
    } else if (!line.empty()) {
      script.back().push_back(line);
    }
  }
  if (script.back().empty()) script.pop_back();
  return !script.empty();
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--port") {
      options.port = atoi(value);
    } else if (name == "--protocol") {
      if (strcmp(value, "pop3") != 0 && strcmp(value, "imap") != 0) return false;
      options.protocol = strcmp(value, "pop3") == 0 ? Protocol::kPop3 : Protocol::kImap;
    } else if (name == "--script") {
      options.script = value;
    } else if (name == "--connections") {
      options.connections = atoi(value);
    } else if (name == "--seconds") {
      options.seconds = atof(value);
    } else if (name == "--rounds") {
      options.rounds = atol(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && options.port > 0 && !options.script.empty() && options.connections > 0 &&
         (options.seconds > 0) != (options.rounds > 0);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    fprintf(stderr,
            "usage: mail_floor_client --port P --protocol pop3|imap --script FILE"
            " [--connections N] (--seconds S | --rounds K)\n");
    return 2;
  }
  std::vector<Session> script;
  if (!ReadScript(options.script, script)) {
    fprintf(stderr, "mail_floor_client: no commands in %s\n", options.script.c_str());
    return 2;
  }
  Results results;
  Clock::time_point start = Clock::now();
  Clock::time_point stop = start + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(options.seconds));
  std::vector<std::thread> threads;
  for (int i = 0; i < options.connections; ++i) {
    threads.emplace_back(Worker, std::cref(options), std::cref(script), stop, std::ref(results));
  }
  for (std::thread& thread : threads) thread.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  if (!results.failure.empty()) {
    fprintf(stderr, "mail_floor_client: %s\n", results.failure.c_str());
    return 1;
  }
  std::vector<double>& times = results.rounds;
  if (times.empty()) return 1;
  std::sort(times.begin(), times.end());
  printf("rounds %zu seconds %.3f rate %.1f/s median_ms %.3f min_ms %.3f max_ms %.3f cpu_ms %.3f\n",
         times.size(), elapsed, double(times.size()) / elapsed, times[times.size() / 2] * 1000,
         times.front() * 1000, times.back() * 1000, CpuSeconds() * 1000);
  return 0;
}
