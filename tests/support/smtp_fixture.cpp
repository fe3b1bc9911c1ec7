/*
 * Runs python's aiosmtpd as a child on a free loopback port, with a capture handler loaded from
 * the support folder that saves each message as a msg- folder with from, rcpt and data files.
 * Start retries the port pick up to three times and waits until the port accepts connections.
 * Messages and WaitForMessages read those folders back in name order. Stop ends the child by pid,
 * and the destructor calls it before the temporary folder is removed.
 */
#include "tests/support/smtp_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_folder.h"

namespace smtptest {

namespace {

const char kPython[] = "/usr/bin/python3";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline splits on LF only, so a CR before the LF would stay in the address.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The saved messages' folders, oldest first (their names count up).
std::vector<std::string> MessageFolders(const std::string& capture) {
  std::vector<std::string> folders;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(capture, ec)) {
    // Only entries named with the msg- prefix count. A missing folder sets ec and gives an empty
    // list instead of throwing.
    if (entry.path().filename().string().rfind("msg-", 0) == 0) folders.push_back(entry.path());
  }
  // Name order is taken as arrival order.
  std::sort(folders.begin(), folders.end());
  return folders;
}

}  // namespace

SmtpServer::SmtpServer() : m_folder(new TempFolder) {
  mkdir(CaptureFolder().c_str(), 0700);
}

SmtpServer::~SmtpServer() {
  Stop();
}

std::string SmtpServer::CaptureFolder() const {
  return m_folder->Join("mail");
}

std::string SmtpServer::Log() const {
  return ReadFileBytes(m_folder->Join("aiosmtpd.log"));
}

bool SmtpServer::Start() {
  if (m_pid > 0) return true;
  // A port taken between the pick and the start makes the server exit: pick again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    m_port = FreeLoopbackPort();
    if (!m_port) continue;
    // The handler module is found through PYTHONPATH, and PYTHONDONTWRITEBYTECODE keeps .pyc files
    // out of the support folder.
    m_pid =
        SpawnProcess({kPython, "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(m_port),
                      "-c", "smtp_capture.Capture", CaptureFolder()},
                     "", m_folder->Join("aiosmtpd.log"),
                     {"PYTHONPATH=" QN_TEST_SUPPORT_DIR, "PYTHONDONTWRITEBYTECODE=1"});
    if (m_pid <= 0) break;
    if (WaitUntilListening()) return true;
    Stop();
  }
  return false;
}

bool SmtpServer::WaitUntilListening() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // A child that has exited, for example because its port was taken, ends the wait early so
    // Start can pick another port.
    if (HasExited(m_pid)) {
      m_pid = -1;  // it ended by itself
      return false;
    }
    if (CanConnectLoopback(m_port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void SmtpServer::Stop() {
  if (m_pid <= 0) return;
  StopProcess(m_pid);
  m_pid = -1;
}

std::vector<ReceivedMail> SmtpServer::Messages() const {
  std::vector<ReceivedMail> mails;
  for (const std::string& folder : MessageFolders(CaptureFolder())) {
    ReceivedMail mail;
    mail.mailFrom = ReadFileBytes(folder + "/from");
    mail.rcptTos = Lines(ReadFileBytes(folder + "/rcpt"));
    mail.data = ReadFileBytes(folder + "/data");
    mails.push_back(std::move(mail));
  }
  return mails;
}

bool SmtpServer::WaitForMessages(size_t count, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Only the folders are counted here; their files are read later, by Messages.
  while (MessageFolders(CaptureFolder()).size() < count) {
    // The deadline is checked after each count, so a zero time-out still looks once.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace smtptest
