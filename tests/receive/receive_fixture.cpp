/*
 * Runs the receive extension in this process against a test installation. SetUp writes error
 * codes, one-line page templates and alice's POP3 account on a scripted server, and records her
 * session, whose digest becomes the cookie. Post and PostRaw send form-encoded POSTs through the
 * extension entry point from one fixed client. Each template prints its own name followed by the
 * fields in kPageLine, so tests can compare whole pages as short pipe-separated strings. TearDown
 * drops the server and restores the socket timeout and the registry variable.
 */
#include "tests/receive/receive_fixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/extension_entry.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "receive/qn_pull_extension.h"
#include "tests/support/module_driver.h"

namespace {

// One extension object serves every request the tests send, and PullProc adapts it to the function
// pointer that CallExtension takes.
CQnPullExtension thePull('&');

DWORD PullProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&thePull, ecb);
}

constexpr char kAddress[] = "192.0.2.10";
constexpr char kAgent[] = "Mozilla/5.0 (X11; Linux)";

// Maps the extension's error names to short codes such as code16, so that pages and log lines can
// be matched on them.
const char kMessages[] =
    "[Messages]\r\n"
    "E_NOMAILBOX=code13\r\nE_INVALIDPARAMETER=code16\r\nE_NOFILE=code17\r\n"
    "E_NOUSER=code18\r\nE_ALREADYLOGIN=code24\r\nE_NOLOGIN=code25\r\nE_NOMAIL=code31\r\n";

// Every page names its template, its result text and the fields the
// reading commands fill.
const char kPageLine[] =
    "|<!--%AnyMessage%-->|<!--%Mailbox_Name%-->|<!--%NewMailCount%-->|<!--%MessageID%-->|"
    "<!--%Mailbox_Count%-->";

// The client's address and agent match the ones SetUp records with the session; only the digest in
// the cookie varies.
std::map<std::string, std::string> Client(const std::string& digest) {
  return {
      {"REMOTE_ADDR", kAddress}, {"HTTP_USER_AGENT", kAgent}, {"HTTP_COOKIE", "Digest=" + digest}};
}

}  // namespace

void ReceiveFixture::SetUp() {
  // Points the registry file variable at a file SetUp never writes.
  setenv(kRegistryFileVariable, m_site.Join("no-registry.ini").c_str(), 1);
  // Caps socket waits at 5000 ms while the tests run; TearDown puts back net::kDefaultTimeoutMs.
  net::SetDefaultTimeout(5000);
  m_site.Settings("LoggingLevel=DEBUG\r\n");
  m_site.install().Write("message.ini", kMessages);
  m_site.install().Write("_default/_system/userinfo.ini", "[Settings]\r\nUserLevel=_system\r\n");
  for (const char* name :
       {"msg_list", "msg_body", "msg_head", "msg_more", "msg_file", "close", "confirm"}) {
    m_site.install().Write(std::string("_default/_system/htmlform/") + name + ".kpx",
                           std::string(name) + kPageLine);
  }
  // The server must exist before WriteAlice runs, because alice's settings take its port.
  m_mail = std::make_unique<FakePop3Server>(FakePop3Server::Options());
  WriteAlice();
  // The session is recorded with the client's address and agent, using the current time for both
  // timestamps; an empty digest stops the test here.
  const int64_t now = time(nullptr);
  m_digest = m_site.WriteRecord("alice", kPassword, kAddress, kAgent, now, now);
  ASSERT_FALSE(m_digest.empty());
}

void ReceiveFixture::TearDown() {
  m_mail.reset();
  net::SetDefaultTimeout(net::kDefaultTimeoutMs);
  unsetenv(kRegistryFileVariable);
}

// The extra lines go after the fixed POP3 account lines; tests call this again to add settings
// such as a saved sort order.
void ReceiveFixture::WriteAlice(const std::string& extra) {
  m_site.AddUser("alice",
                 "UserName=alice\r\nRcvProtocol=POP3\r\nRcvAuthType=NONE\r\n"
                 "RcvServerName=127.0.0.1\r\nRcvPortNumber=" +
                     std::to_string(m_mail->Port()) + "\r\n" + extra);
}

void ReceiveFixture::AddMessage(const std::string& uid, const std::string& subject,
                                const std::string& body) {
  m_mail->AddMessage(
      uid, MakeMessageText({"From: Bob <bob@example.com>", "Message-Id: <" + uid + "@test>",
                            "Subject: " + subject, "", body}));
}

void ReceiveFixture::ListInbox() {
  Reply reply = Post("MailList", "Mailbox=inbox");
  ASSERT_EQ(reply.body.substr(0, 9), "msg_list|") << reply.body;
}

ReceiveFixture::Reply ReceiveFixture::Post(const std::string& command, const std::string& form) {
  // The form's Digest field is the fixed text ---; with cookies on, the session is matched through
  // the cookie that PostRaw builds from m_digest.
  return PostRaw(command, "UserName=alice&Digest=---&" + form);
}

ReceiveFixture::Reply ReceiveFixture::PostRaw(const std::string& command, const std::string& form) {
  ModuleRequest request;
  request.method = "POST";
  request.query = command;
  request.body = form;
  request.serverVariables = Client(m_digest);
  request.serverVariables["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  ModuleResponse response = CallExtension(PullProc, request);
  std::string body = response.body;
  // Each test template is one line; its line end is no part of what is compared.
  if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
    body.resize(body.size() - 2);
  // declaredLength is passed on unchanged, so a reply without Content-Length keeps its -1.
  return {response.headers, body, response.declaredLength};
}

std::string ReceiveFixture::LogText() const {
  // Gives an empty string when no log file has been written yet, so callers can search the text
  // without checking first.
  std::string path = m_site.Join("log/qnshare.log");
  return std::filesystem::exists(path) ? ReadFileBytes(path) : "";
}

// Returns file names only, without their paths or folders, from every level. A missing folder
// gives an empty list instead of letting the directory iterator throw.
std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}
