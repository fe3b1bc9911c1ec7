/*
 * Runs the server under test as a child process and talks to it over raw loopback sockets. On the
 * client side, Connect opens a socket with timeouts and SendAll writes the request. ReadReply then
 * gathers bytes, calling ParseHead and DecodeChunks until one response is complete; the public
 * senders (SendRaw, SendOn, Get, Post and the rest) build on that path. QnHttpd forks and execs
 * the server with only the given environment entries, learns the port from the first line the
 * server prints, and reaps it in Stop or Kill; Stop also turns a sanitizer report in the stderr
 * log into a test failure. TempFolder owns a directory removed on destruction, and FormSession
 * adds the cookie digest taken from a login reply to later requests.
 */
#include "tests/e2e/http_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "gtest/gtest.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/time_scale.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

// Used as the socket send and receive timeout, as the poll timeout in Start (times 1000), and as
// Stop's wait before SIGKILL.
const int kIoTimeoutSeconds = ScaledSeconds(20);

// Closes the descriptor when it leaves scope; -1 means there is nothing to close.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// source: the local address to connect from ("" for any).
int Connect(uint16_t port, const std::string& source = "") {
  // SOCK_CLOEXEC keeps client sockets out of a server child forked later.
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  // With these timeouts a silent server makes send or recv fail after kIoTimeoutSeconds instead of
  // hanging the test; ReadReply treats that as the end of the stream.
  timeval tv{kIoTimeoutSeconds, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (!source.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Binding before connect fixes the client address the server sees; a bad address or a failed
    // bind returns -1, the same as a failed connect.
    if (inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
        bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      close(s);
      return -1;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

bool SendAll(int s, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process; partial sends loop.
    ssize_t n = send(s, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Parses the status line and headers; false until the empty line has come.
bool ParseHead(const std::string& raw, HttpReply* reply, size_t* bodyStart) {
  size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::istringstream lines(raw.substr(0, end));
  std::string line;
  std::getline(lines, line);
  // The status starts at offset 9, after "HTTP/1.1 ", and atoi stops at the space: "HTTP/1.1 404
  // Not Found" yields 404. A line shorter than 12 leaves status 0.
  if (line.size() >= 12) reply->status = std::atoi(line.c_str() + 9);
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Spaces after the colon are skipped; a header with no value is stored as "".
    size_t v = line.find_first_not_of(' ', colon + 1);
    reply->headers.emplace_back(line.substr(0, colon),
                                v == std::string::npos ? "" : line.substr(v));
  }
  *bodyStart = end + 4;
  return true;
}

// A chunked body as a browser takes it; false until the last chunk is in.
bool DecodeChunks(const std::string& raw, std::string* body) {
  body->clear();
  size_t pos = 0;
  for (;;) {
    size_t eol = raw.find("\r\n", pos);
    if (eol == std::string::npos) return false;
    // std::stoul stops at the first non-hex character, so "1a;ext" gives 26.
    size_t size = std::stoul(raw.substr(pos, eol - pos), nullptr, 16);
    // A zero-size chunk completes the body only once the blank line ending any trailers has
    // arrived. "0\r\n\r\n" matches at the zero line's own CRLF.
    if (size == 0) return raw.find("\r\n\r\n", eol) != std::string::npos;
    // Waits for the data and its CRLF. For "5\r\nhello\r\n", eol is 1, so 10 bytes are needed.
    if (raw.size() < eol + 2 + size + 2) return false;
    body->append(raw, eol + 2, size);
    pos = eol + 2 + size + 2;
  }
}

// Reads one response: to its Content-Length, the last chunk, or the end of
// the stream.
HttpReply ReadReply(int s, bool headRequest) {
  HttpReply reply;
  std::string raw;
  size_t bodyStart = 0;
  bool head = false;
  bool chunked = false;
  char buf[65536];
  for (;;) {
    // The head is parsed again on each pass until complete; on the first pass raw is empty, so
    // control falls through to recv.
    if (!head && ParseHead(raw, &reply, &bodyStart)) {
      head = true;
      // A 1xx reply such as 100 Continue is dropped with its bytes, and the real head is parsed
      // from what follows.
      if (reply.status >= 100 && reply.status < 200) {  // an interim answer
        raw.erase(0, bodyStart);
        reply = HttpReply();
        head = false;
        continue;
      }
    }
    if (head) {
      std::string length = reply.Header("Content-Length");
      // HEAD, 304 and 204 replies carry no body, so reading stops after the head.
      if (headRequest || reply.status == 304 || reply.status == 204) break;
      if (!length.empty() && raw.size() - bodyStart >= std::stoull(length)) break;
      chunked = strcasecmp(reply.Header("Transfer-Encoding").c_str(), "chunked") == 0;
      // A cheap check that the buffer ends with the last-chunk marker, so a full decode runs only
      // then.
      const bool lastChunkIn =
          raw.size() >= bodyStart + 5 && raw.compare(raw.size() - 5, 5, "0\r\n\r\n") == 0;
      if (chunked && lastChunkIn && DecodeChunks(raw.substr(bodyStart), &reply.body)) return reply;
    }
    ssize_t n = recv(s, buf, sizeof buf, 0);
    // A close, an error or the receive timeout all end reading; without a length or a last chunk,
    // the body is whatever arrived.
    if (n <= 0) break;
    raw.append(buf, static_cast<size_t>(n));
  }
  // A reply whose head never completed comes back with status 0.
  if (!head) return HttpReply();
  // At the end of the stream, a chunked body is decoded if it is complete; otherwise the raw bytes
  // are returned as they are.
  if (chunked && DecodeChunks(raw.substr(bodyStart), &reply.body)) return reply;
  reply.body = raw.substr(bodyStart);
  return reply;
}

}  // namespace

std::string HttpReply::Header(const std::string& name) const {
  for (const auto& h : headers) {
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
  }
  return std::string();
}

int HttpReply::HeaderCount(const std::string& name) const {
  int n = 0;
  // Duplicates count separately: two Set-Cookie lines give 2.
  for (const auto& h : headers) n += strcasecmp(h.first.c_str(), name.c_str()) == 0;
  return n;
}

HttpReply SendRaw(uint16_t port, const std::string& request, bool headRequest) {
  return SendRawFrom("", port, request, headRequest);
}

HttpReply SendRawFrom(const std::string& source, uint16_t port, const std::string& request,
                      bool headRequest) {
  Fd s(Connect(port, source));
  if (s.fd < 0 || !SendAll(s.fd, request)) return HttpReply();
  return ReadReply(s.fd, headRequest);
}

int OpenConnection(uint16_t port, const std::string& source) {
  return Connect(port, source);
}

// The caller's descriptor stays open. The next response must carry a length or a last chunk, or
// reading waits for the close or the timeout.
HttpReply SendOn(int fd, const std::string& request) {
  if (fd < 0 || !SendAll(fd, request)) return HttpReply();
  return ReadReply(fd, false);
}

std::string Exchange(uint16_t port, const std::string& request) {
  Fd s(Connect(port));
  std::string all;
  if (s.fd < 0 || !SendAll(s.fd, request)) return all;
  char buf[65536];
  ssize_t n;
  while ((n = recv(s.fd, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<size_t>(n));
  return all;
}

size_t SendAndHangUp(uint16_t port, const std::string& request, size_t readBytes) {
  Fd s(Connect(port));
  if (s.fd < 0 || !SendAll(s.fd, request)) return 0;
  size_t got = 0;
  char buf[16384];
  // With readBytes 0 the request is sent and the connection reset without reading; got can exceed
  // readBytes by up to one buffer.
  while (got < readBytes) {
    ssize_t n = recv(s.fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // A reset, not an orderly close: the server finds out on its next write.
  linger hard{1, 0};
  setsockopt(s.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  return got;
}

HttpReply Get(uint16_t port, const std::string& target, const std::string& extraHeaders) {
  // Each extra header must end in CRLF; the final CRLF closes the head. Connection: close lets
  // ReadReply fall back on the end of the stream.
  return SendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                           extraHeaders + "\r\n");
}

HttpReply Head(uint16_t port, const std::string& target) {
  return SendRaw(
      port, "HEAD " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", true);
}

HttpReply Post(uint16_t port, const std::string& target, const std::string& body,
               const std::string& extraHeaders) {
  // Content-Length is the body's size in bytes.
  return SendRaw(port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                           "Content-Length: " + std::to_string(body.size()) + "\r\n" +
                           extraHeaders + "\r\n" + body);
}

TempFolder::TempFolder() {
  // mkdtemp replaces the XXXXXX in place; if it fails, m_path stays empty and the destructor
  // removes nothing.
  std::string pattern = (fs::temp_directory_path() / "qn-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data())) m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  if (!m_path.empty()) fs::remove_all(m_path, ec);
}

void TempFolder::Write(const std::string& relative, const std::string& content) const {
  fs::path p = fs::path(m_path) / relative;
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of the statement, so the content is on disk before
  // Write returns.
  std::ofstream(p, std::ios::binary) << content;
}

std::string TempFolder::Read(const std::string& relative) const {
  std::ifstream in(fs::path(m_path) / relative, std::ios::binary);
  // A missing file reads as "".
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

InstallCopy::InstallCopy() {
  // The base constructor has already made the folder, so the install tree is copied into it.
  fs::copy(QN_INSTALL_SOURCE, Path(), fs::copy_options::recursive);
}

std::string EchoModuleDir() {
  return QN_ECHO_MODULE_DIR;
}
std::string RealModuleDir() {
  return QN_MODULE_DIR;
}

QnHttpd::~QnHttpd() {
  Stop();
}

bool QnHttpd::Start(const std::string& installDir, const std::string& moduleDir,
                    const std::vector<std::string>& extraArgs,
                    const std::vector<std::string>& extraEnv) {
  // Port 0 lets the system choose a free port, which the server then prints.
  std::vector<std::string> args = {QN_HTTPD, "--listen", "127.0.0.1:0", "--modules", moduleDir};
  if (!installDir.empty()) args.insert(args.end(), {"--install", installDir});
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // argv points into args' strings, which live until the fork.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string registry = "QUORVANE_REGISTRY=" + m_logFolder.Path() + "/no-registry.ini";
  std::vector<std::string> environment = extraEnv;
  environment.push_back(registry);
  // A sanitizer build of the server reports with the test's settings.
  for (const std::string& entry : SanitizerEnvironment()) environment.push_back(entry);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string log = m_logFolder.Path() + "/stderr.log";

  int out[2];
  // dup2 clears close-on-exec on its copy, so the child keeps stdout across the exec while the
  // original pipe ends close.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  m_pid = fork();
  if (m_pid == 0) {
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (m_fileSizeLimit != 0) {
      signal(SIGXFSZ, SIG_IGN);  // stays ignored across the exec
      const rlimit limit{rlim_t(m_fileSizeLimit), rlim_t(m_fileSizeLimit)};
      // Exit code 126 marks a failed limit, as distinct from 127 for a failed exec.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With the write end closed here, the read sees end-of-file if the child exits before printing.
  close(out[1]);
  Fd read(out[0]);
  if (m_pid < 0) return false;
  // The first line says where it listens: "... http://127.0.0.1:PORT/".
  std::string line;
  pollfd p{read.fd, POLLIN, 0};
  // Reading stops at a newline, at the timeout or at end-of-file; anything after the first line is
  // ignored.
  while (line.find('\n') == std::string::npos && poll(&p, 1, kIoTimeoutSeconds * 1000) > 0) {
    char buf[256];
    ssize_t n = ::read(read.fd, buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  size_t at = line.find("127.0.0.1:");
  if (at == std::string::npos) return false;
  m_port = static_cast<uint16_t>(std::atoi(line.c_str() + at + 10));
  return m_port != 0;
}

int QnHttpd::Stop() {
  // A server never started or already reaped gives -1, and its log is not checked.
  if (m_pid <= 0) return -1;
  kill(m_pid, SIGTERM);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kIoTimeoutSeconds);
  pid_t done = 0;
  // waitpid is polled every 10 ms until the child exits or the deadline passes.
  while ((done = waitpid(m_pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
  }
  m_pid = -1;
  // A fault the sanitizer build found fails the test whatever it checks.
  const std::string report = SanitizerReport(Log());
  if (!report.empty()) ADD_FAILURE() << "qnhttpd sanitizer report:\n" << report;
  if (done == 0) return -1;
  // A child ended by a signal, including an unhandled SIGTERM, also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void QnHttpd::Kill() {
  // Unlike Stop, this does not check the log for a sanitizer report.
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

std::string QnHttpd::Log() const {
  return m_logFolder.Read("stderr.log");
}

bool FormSession::LogIn(const std::string& user, const std::string& password) {
  // User name and password go into the form unencoded.
  const HttpReply reply = Post("qnentry?Login", "txUserName=" + user + "&txPassword=" + password);
  std::smatch m;
  const std::string cookie = reply.Header("Set-Cookie");
  // Only the first Set-Cookie header is examined, and it must hold 32 lowercase hex digits
  // followed by ';'; m_digest is unchanged on failure.
  if (!std::regex_search(cookie, m, std::regex("Digest=([0-9a-f]{32});"))) return false;
  m_digest = m[1].str();
  return true;
}

HttpReply FormSession::Post(const std::string& target, const std::string& form) const {
  std::string head =
      "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: " + std::string(kAgent) +
      "\r\n";
  if (!m_digest.empty()) head += "Cookie: Digest=" + m_digest + "\r\n";
  return e2e::Post(m_port, "/bin/" + target, form, head);
}

HttpReply FormSession::GetWithCookie(const std::string& path) const {
  // "Digest=" is sent even before a login, with an empty value.
  return Get(m_port, path,
             "User-Agent: " + std::string(kAgent) + "\r\nCookie: Digest=" + m_digest + "\r\n");
}

bool InOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    // Each search starts after the previous match, so matches cannot overlap; an empty parts list
    // gives true.
    at = text.find(part, at);
    if (at == std::string::npos) return false;
    at += part.size();
  }
  return true;
}

}  // namespace e2e
