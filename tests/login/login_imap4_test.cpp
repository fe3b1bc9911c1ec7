// Login to an IMAP4 account through the login extension: the user's
// RcvAuthType decides how the password is proved.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/login/login_fixture.h"
#include "tests/mail/net/imap4_test_support.h"

namespace {

using LoginImap4Test = LoginFixture;

TEST_F(LoginImap4Test, AuthTypeChoosesHowThePasswordIsProved) {
  const struct {
    const char* authType;
    const char* capabilities;
    const char* page;
    int logins;
  } cases[] = {
      // Never the password in clear instead of the digest.
      {"CRAM-MD5", "IMAP4rev1 AUTH=PLAIN", "error||---|code10", 0},
      {"NONE", "IMAP4rev1 AUTH=CRAM-MD5", "welcome|alice|---|", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.authType);
    ScriptedImapServer server(std::vector<ImapRule>{}, c.capabilities);
    m_site.AddUser("alice", std::string("UserName=alice\r\nRcvProtocol=IMAP4\r\nRcvAuthType=") +
                                c.authType + "\r\nRcvServerName=127.0.0.1\r\nRcvPortNumber=" +
                                std::to_string(server.Port()) + "\r\n");
    std::filesystem::remove(m_site.AccessFile("alice"));
    Reply reply = Post("Login", "txUserName=alice&txPassword=secret");
    EXPECT_EQ(reply.body, c.page);
    EXPECT_EQ(server.Count("LOGIN"), c.logins);
    EXPECT_EQ(server.Count("AUTHENTICATE"), 0);
  }
}

}  // namespace
