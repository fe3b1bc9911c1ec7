/*
 * Runs the login extension inside the test process: one CQnEntryExtension is wrapped by EntryProc,
 * and Post hands EntryProc and a built request to CallExtension. SetUp writes the message table,
 * the _system default user files and the page templates into the test installation. It then points
 * the registry variable at a file there, shortens the network timeout and starts the default
 * scripted POP3 server. TearDown stops the server, then restores the timeout and the environment.
 */
#include "tests/login/login_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "login/qn_entry_extension.h"
#include "platform/extension_entry.h"

namespace {

// One instance serves every request of the test program; EntryProc passes each request block to
// it.
CQnEntryExtension theEntry('&');

DWORD EntryProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&theEntry, ecb);
}

// Each error message name maps to a short code, so an error page shows, for example, code24 for
// E_ALREADYLOGIN.
const char kMessages[] =
    "[Messages]\r\n"
    "E_SOCKETCONNECT=code7\r\nE_LOGIN=code8\r\nE_SERVERTYPE=code9\r\nE_SERVERAUTH=code10\r\n"
    "E_AUTHENTICATION=code12\r\nE_INVALIDENV=code15\r\nE_INVALIDPARAMETER=code16\r\n"
    "E_NOUSER=code18\r\nE_CREATEFOLDER=code22\r\nE_COPYFILE=code23\r\n"
    "E_ALREADYLOGIN=code24\r\nE_NOLOGIN=code25\r\nE_SESSIONTIMEOUT=code26\r\n"
    "E_INVALIDPASSWORD=code27\r\n";

}  // namespace

void LoginFixture::SetUp() {
  // The last argument 1 replaces any value already set; TearDown unsets the variable.
  setenv(kRegistryFileVariable, m_site.Join("no-registry.ini").c_str(), 1);
  // The 5000 ms timeout is put back to the default in TearDown.
  net::SetDefaultTimeout(5000);
  m_site.install().Write("message.ini", kMessages);
  m_site.install().Write("_default/_system/userinfo.ini", "[Settings]\r\nUserLevel=_system\r\n");
  m_site.install().Write("_default/_system/mailbox.ini", "[Mailbox]\r\n");
  m_site.install().Write("_default/_system/htmlform/default.css", "body {}\r\n");
  WriteTemplates();
  // The server starts last, and it must exist before AddAlice reads its port.
  StartMailServer(FakePop3Server::Options());
}

void LoginFixture::TearDown() {
  m_mail.reset();
  net::SetDefaultTimeout(net::kDefaultTimeoutMs);
  unsetenv(kRegistryFileVariable);
}

void LoginFixture::WriteTemplates() {
  for (const char* name : {"welcome", "logout", "error"}) {
    // A welcome page for alice with the digest in a cookie renders as "welcome|alice|---|".
    m_site.install().Write(
        std::string("_default/_system/htmlform/") + name + ".kpx",
        std::string(name) + "|<!--%UserName%-->|<!--%DigestString%-->|<!--%AnyMessage%-->");
  }
}

void LoginFixture::AddAlice(const std::string& authType, const std::string& extra) {
  // The port is the current scripted server's, so AddAlice must run again after StartMailServer.
  m_site.AddUser("alice", "UserName=alice\r\nRcvProtocol=POP3\r\nRcvAuthType=" + authType +
                              "\r\nRcvServerName=127.0.0.1\r\nRcvPortNumber=" +
                              std::to_string(m_mail->Port()) + "\r\n" + extra);
}

void LoginFixture::StartMailServer(const FakePop3Server::Options& options) {
  // The previous server is destroyed before the next one is built.
  m_mail.reset();
  m_mail = std::make_unique<FakePop3Server>(options);
}

LoginFixture::Reply LoginFixture::Post(const std::string& command, const std::string& form,
                                       std::map<std::string, std::string> variables) {
  ModuleRequest request;
  request.method = "POST";
  request.query = command;
  request.body = form;
  request.serverVariables = std::move(variables);
  // The content type is always set here, replacing any value the caller passed.
  request.serverVariables["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  ModuleResponse response = CallExtension(EntryProc, request);
  // Each template is one line; its line end is no part of what the tests compare.
  std::string body = response.body;
  // Only one trailing CRLF is removed: "welcome|alice|---|\r\n" becomes "welcome|alice|---|".
  if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
    body.resize(body.size() - 2);
  return {response.headers, body};
}

std::map<std::string, std::string> LoginFixture::Client(const std::string& address,
                                                        const std::string& agent) {
  return {{"REMOTE_ADDR", address}, {"HTTP_USER_AGENT", agent}};
}

std::string LoginFixture::CookieDigest(const Reply& reply) {
  const std::string prefix = "Set-Cookie: Digest=";
  size_t at = reply.headers.find(prefix);
  if (at == std::string::npos) return "";
  at += prefix.size();
  // The value runs up to the next ';': "Set-Cookie: Digest=abc; path=/" gives "abc", and the
  // clearing "Digest=;" gives "".
  return reply.headers.substr(at, reply.headers.find(';', at) - at);
}

bool LoginFixture::HasRecord() const {
  return std::filesystem::exists(m_site.AccessFile("alice"));
}
