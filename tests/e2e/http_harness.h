// End-to-end harness: a qnhttpd process on a free port of 127.0.0.1 over a
// temporary copy of the installation folder, and a raw HTTP client that
// sends requests byte for byte as written.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct HttpReply {
  int status = 0;  // 0: no answer could be read
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (any case), "" when there is none.
  std::string Header(const std::string& name) const;
  int HeaderCount(const std::string& name) const;
};

// Sends request as it is and reads one response; a response to HEAD has no
// body whatever its Content-Length says.
HttpReply SendRaw(uint16_t port, const std::string& request, bool headRequest = false);
// The same from a given local address (another loopback address, as another client).
HttpReply SendRawFrom(const std::string& source, uint16_t port, const std::string& request,
                      bool headRequest = false);
// A connected socket from source ("" for any local address), or -1; the
// caller closes it.
int OpenConnection(uint16_t port, const std::string& source = "");
// Sends request on an open connection and reads one response, leaving the
// connection open (a keep-alive client's next request).
HttpReply SendOn(int fd, const std::string& request);
// Sends request as it is and returns every byte until the server closes.
std::string Exchange(uint16_t port, const std::string& request);
// Sends request as it is, reads until at least readBytes have come (or the
// server closes) and hangs up with a reset, as a client that gave up
// mid-way; the bytes read.
size_t SendAndHangUp(uint16_t port, const std::string& request, size_t readBytes);
// A GET or HEAD (Connection: close) with extra header lines ("Name: v\r\n").
HttpReply Get(uint16_t port, const std::string& target, const std::string& extraHeaders = "");
HttpReply Head(uint16_t port, const std::string& target);
HttpReply Post(uint16_t port, const std::string& target, const std::string& body,
               const std::string& extraHeaders = "");

// A temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_path; }
  // Writes a file (making its folders) at a path relative to the folder.
  void Write(const std::string& relative, const std::string& content) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string m_path;
};

// A copy of the repository's install/ folder.
class InstallCopy : public TempFolder {
 public:
  InstallCopy();
};

// The folder of the test stand-in modules, and of the real ones.
std::string EchoModuleDir();
std::string RealModuleDir();

class QnHttpd {
 public:
  QnHttpd() = default;
  ~QnHttpd();
  QnHttpd(const QnHttpd&) = delete;
  QnHttpd& operator=(const QnHttpd&) = delete;

  // Starts qnhttpd with --listen 127.0.0.1:0 and waits for the port it prints.
  // installDir "" leaves out --install. The registry file is one that does not
  // exist, so nothing of this machine's configuration leaks in. extraEnv adds
  // "NAME=value" entries to its otherwise empty environment.
  bool Start(const std::string& installDir, const std::string& moduleDir,
             const std::vector<std::string>& extraArgs = {},
             const std::vector<std::string>& extraEnv = {});
  uint16_t Port() const { return m_port; }
  pid_t Pid() const { return m_pid; }
  // For the next Start: no file the server writes can grow past bytes, as on
  // a full disk (the write fails with EFBIG instead of ending the server); 0
  // lifts the limit.
  void SetFileSizeLimit(uint64_t bytes) { m_fileSizeLimit = bytes; }
  // SIGTERM, then waits; the exit status (-1 when it had to be killed).
  int Stop();
  // SIGKILL at once, as a crash would end it, and reaps it.
  void Kill();
  // What the server wrote to stderr so far.
  std::string Log() const;

 private:
  pid_t m_pid = -1;
  uint16_t m_port = 0;
  uint64_t m_fileSizeLimit = 0;
  TempFolder m_logFolder;
};

// True when each of the texts is found in text after the one before it.
bool InOrder(const std::string& text, const std::vector<std::string>& parts);

// A browser's form posts to the modules: the e2e tests' user agent and, once
// LogIn has succeeded, the session cookie.
class FormSession {
 public:
  static constexpr const char* kAgent = "Mozilla/5.0 (X11; Linux) e2e";

  explicit FormSession(uint16_t port = 0) : m_port(port) {}
  void SetPort(uint16_t port) { m_port = port; }

  // Posts the login form; true when a session cookie came back.
  bool LogIn(const std::string& user, const std::string& password);
  // A form post to /bin/<target> (module and command, "qnpull?MailList").
  HttpReply Post(const std::string& target, const std::string& form) const;
  // A GET with the user agent and the cookie.
  HttpReply GetWithCookie(const std::string& path) const;
  const std::string& Digest() const { return m_digest; }

 private:
  uint16_t m_port;
  std::string m_digest;
};

}  // namespace e2e
