/*
 * Runs the send extension in this process against a test installation, a local dovecot and an SMTP
 * server. SetUp starts both servers, delivers kStoredMessage to alice, and writes the message
 * texts, page templates and alice's settings. It then records a session whose digest Post and
 * PostBody send as the Digest cookie. Send and SendRaw add form fields in front and go through
 * Post, and TearDown stops the servers and restores the timeout and the registry variable. The
 * remaining helpers read state back: the cached first message, the working folder, the log, and
 * dovecot's logins.
 */
#include "tests/send/send_fixture.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/common_information.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/extension_entry.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "send/qn_post_extension.h"
#include "tests/support/module_driver.h"
#include "tests/support/temp_folder.h"
#include "web/user_context.h"

namespace {

// A single extension object, shared by every request that PostProc routes to it.
CQnPostExtension thePost('&');

// Adapts that object to the plain entry-point form CallExtension takes.
DWORD PostProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&thePost, ecb);
}

// The session record written in SetUp and every request's server variables carry this same address
// and agent.
constexpr char kAddress[] = "192.0.2.20";
constexpr char kAgent[] = "Mozilla/5.0 (X11; Linux)";

const char kMessages[] =
    "[Messages]\r\n"
    "E_WORKFOLDER=code20\r\nE_INVALIDPARAMETER=code16\r\nE_NOFILE=code17\r\nE_ALREADYLOGIN="
    "code24\r\n"
    "E_NOMAILADDRESS=code29 [%1]\r\nE_OPENMAILFILE=code30\r\nE_NOMAIL=code31\r\n"
    "E_NORECIPIENT=code66\r\n";

// Appended after each template's name, so a page renders as name, message and user, joined by '|',
// as in "sent||alice" or "back|code66|alice".
const char kPageLine[] = "|<!--%AnyMessage%-->|<!--%UserName%-->";

// Counts occurrences including overlapping ones, since each search resumes one past the last
// match: "aaa" holds "aa" twice.
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

const char kStoredMessage[] =
    "From: Bob <bob@example.com>\r\n"
    "To: alice@example.com\r\n"
    "Message-Id: <fwd-1@example.com>\r\n"
    "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=\r\n"
    "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
    "\r\n"
    "\x1b$B$3$s$K$A$O\x1b(B\r\n"
    "..a line that begins with a dot\r\n"
    "last line\r\n";

void SendFixture::SetUp() {
  if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
  setenv(kRegistryFileVariable, m_site.Join("no-registry.ini").c_str(), 1);
  // Lowered so that a peer that fails to answer ends a test within seconds; TearDown puts back the
  // default.
  net::SetDefaultTimeout(5000);
  ASSERT_TRUE(m_dovecot.AddUser("alice", kPassword));
  std::string error;
  ASSERT_TRUE(m_dovecot.Start(&error)) << error;
  // The message must be in the mailbox before any test caches or forwards it.
  ASSERT_TRUE(m_dovecot.Deliver("alice", kStoredMessage));
  ASSERT_TRUE(m_smtp.Start());
  m_site.Settings("LoggingLevel=DEBUG\r\n");
  m_site.install().Write("message.ini", kMessages);
  m_site.install().Write("_default/_system/userinfo.ini", "[Settings]\r\nUserLevel=_system\r\n");
  // "sent" is the page a form's Next names on success; "back" is the page that the tests' failed
  // sends end on.
  for (const char* name : {"sent", "back"}) {
    m_site.install().Write(std::string("_default/_system/htmlform/") + name + ".kpx",
                           std::string(name) + kPageLine);
  }
  // The settings hold both servers' ports, so alice is written only after both have started.
  WriteAlice();
  const int64_t now = time(nullptr);
  m_digest = m_site.WriteRecord("alice", kPassword, kAddress, kAgent, now, now);
  // An empty digest means no session record exists, and no test could send as alice.
  ASSERT_FALSE(m_digest.empty());
}

void SendFixture::TearDown() {
  m_smtp.Stop();
  m_dovecot.Stop();
  net::SetDefaultTimeout(net::kDefaultTimeoutMs);
  unsetenv(kRegistryFileVariable);
}

void SendFixture::WriteAlice(const std::string& sender, const std::string& extra) {
  m_site.AddUser("alice",
                 "RcvProtocol=POP3\r\nRcvAuthType=NONE\r\nRcvServerName=127.0.0.1\r\n"
                 "RcvPortNumber=" +
                     std::to_string(m_dovecot.Pop3Port()) +
                     "\r\nSndServerName=127.0.0.1\r\nSndPortNumber=" +
                     std::to_string(m_smtp.Port()) + "\r\n" + sender + extra);
}

std::string SendFixture::Send(const std::string& form) {
  return SendRaw("UserName=alice&Digest=---&" + form);
}

std::string SendFixture::SendRaw(const std::string& form) {
  return Post("SendMailNoAttach", "Next=sent.kpx&" + form);
}

std::string SendFixture::Post(const std::string& command, const std::string& form) {
  ModuleRequest request;
  request.method = "POST";
  request.query = command;
  request.body = form;
  request.serverVariables = {{"REMOTE_ADDR", kAddress},
                             {"HTTP_USER_AGENT", kAgent},
                             {"HTTP_COOKIE", "Digest=" + m_digest},
                             {"CONTENT_TYPE", "application/x-www-form-urlencoded"}};
  std::string body = CallExtension(PostProc, request).body;
  // Each test template is one line; its line end is no part of what is compared.
  if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
    body.resize(body.size() - 2);
  return body;
}

ModuleResponse SendFixture::PostBody(const std::string& command, const std::string& body,
                                     const std::string& contentType, const std::string& digest) {
  ModuleRequest request;
  request.method = "POST";
  request.query = command;
  request.body = body;
  request.serverVariables = {{"REMOTE_ADDR", kAddress},
                             {"HTTP_USER_AGENT", kAgent},
                             {"HTTP_COOKIE", "Digest=" + (digest.empty() ? m_digest : digest)},
                             {"CONTENT_TYPE", contentType}};
  return CallExtension(PostProc, request);
}

std::string SendFixture::CacheFirstMessage() {
  CCommonInformation information;
  CUserContext user(&information, "alice");
  // Any nonzero status stops here with an empty path, which callers assert against.
  if (user.ConnectMailStore("alice", "alice", kPassword) != 0) return "";
  CMailServer* store = user.GetStore();
  if (store->OpenMailbox("inbox") != 0) return "";
  std::unique_ptr<CMessageList> list = store->GetMessageList();
  if (!list || list->GetCount() < 1) return "";
  // Asked for by its id, as the message page asks, the message is cached.
  std::unique_ptr<CMimeEntity> message = store->GetMessage("1", GetMessageKey(*list->GetAt(0)));
  return message ? message->GetCacheLocation().GetPath().c_str() : "";
}

std::vector<std::string> SendFixture::WorkFiles() const {
  std::vector<std::string> names;
  // A missing folder gives the same empty list as an empty one.
  if (!std::filesystem::exists(WorkFolder())) return names;
  for (const auto& entry : std::filesystem::directory_iterator(WorkFolder())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::string SendFixture::LogText() const {
  const std::string path = m_site.Join("log/qnshare.log");
  // Before any log file exists, the text is empty, so a search in it simply finds nothing.
  return std::filesystem::exists(path) ? ReadFileBytes(path) : "";
}

int SendFixture::MailLogins(int expected) const {
  // Polls dovecot's log every 10 ms for up to five seconds. With expected 0, the loop never runs
  // and the current count comes back at once.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int logins = CountOf(m_dovecot.Log(), "Login: user=<alice>");
  while (logins < expected && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    logins = CountOf(m_dovecot.Log(), "Login: user=<alice>");
  }
  return logins;
}
