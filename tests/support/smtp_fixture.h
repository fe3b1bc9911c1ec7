// A real SMTP server for tests: python3 -m aiosmtpd on a free port of
// 127.0.0.1, saving each message it accepts with its envelope into a folder of
// its own. Stopped by pid when the fixture goes.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TempFolder;

namespace smtptest {

struct ReceivedMail {
  std::string mailFrom;              // the MAIL FROM address
  std::vector<std::string> rcptTos;  // the RCPT TO addresses, in order
  std::string data;                  // the message as received (CR LF lines, un-dot-stuffed)
};

class SmtpServer {
 public:
  SmtpServer();
  ~SmtpServer();  // stops the server and removes its folder
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  // Starts the server; false when it did not come up within a few seconds.
  bool Start();
  void Stop();
  uint16_t Port() const { return m_port; }

  // The messages received so far, oldest first.
  std::vector<ReceivedMail> Messages() const;
  // Waits (a few seconds at most) until count messages have arrived.
  bool WaitForMessages(size_t count, int timeoutMs = 5000) const;

  // The server's log, for failure messages.
  std::string Log() const;

 private:
  bool WaitUntilListening();
  std::string CaptureFolder() const;

  std::unique_ptr<TempFolder> m_folder;
  pid_t m_pid = -1;
  uint16_t m_port = 0;
};

}  // namespace smtptest
