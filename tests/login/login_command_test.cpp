// Login through the login extension against a scripted POP3 server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "tests/login/login_fixture.h"
#include "tests/support/reserved_ports_lock.h"

namespace {

namespace fs = std::filesystem;

using LoginCommandTest = LoginFixture;

TEST_F(LoginCommandTest, FirstLoginPreparesTheUserAndHandsOutTheCookie) {
  // AllowAddNewUser lets a name without a folder log in, and its folder is then built from the
  // _default/_system files.
  m_site.Settings("AllowAddNewUser=TRUE\r\n");
  // The _system userinfo supplies the mail server for a user who has no folder yet; the port is
  // the scripted server's.
  m_site.install().Write(
      "_default/_system/userinfo.ini",
      "[Settings]\r\nUserLevel=_system\r\nRcvProtocol=POP3\r\nRcvAuthType=NONE\r\n"
      "RcvServerName=127.0.0.1\r\nRcvPortNumber=" +
          std::to_string(m_mail->Port()) + "\r\n");
  Reply reply = Post("Login", "txUserName=alice&txPassword=secret");
  EXPECT_EQ(reply.body, "welcome|alice|---|");  // the digest travels in the cookie only
  std::string digest = CookieDigest(reply);
  // The digest is 32 lowercase hex digits, the length later tests check as well.
  EXPECT_TRUE(std::regex_match(digest, std::regex("[0-9a-f]{32}"))) << reply.headers;
  EXPECT_NE(reply.headers.find("Set-Cookie: Digest=" + digest +
                               "; path=/; HttpOnly; SameSite=Strict\r\n"),
            std::string::npos);

  for (const char* folder : {"addrbook", "htmlform", "template"}) {
    EXPECT_TRUE(fs::is_directory(m_site.Join("users/alice/") + folder)) << folder;
  }
  for (const char* file : {"userinfo.ini", "mailbox.ini", "htmlform/default.css"}) {
    EXPECT_TRUE(fs::is_regular_file(m_site.Join("users/alice/") + file)) << file;
  }
  struct stat st;
  ASSERT_EQ(stat(m_site.AccessFile("alice").c_str(), &st), 0);
  // The session record is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string record = AccessText();
  // Neither the password nor the digest is stored in clear in the record.
  EXPECT_EQ(record.find("secret"), std::string::npos);
  EXPECT_EQ(record.find(digest), std::string::npos);
  EXPECT_NE(record.find("UserName=alice\r\n"), std::string::npos);
  // The record ties the session to the client address the request came from.
  EXPECT_NE(record.find(std::string("HostAddress=") + kAddress + "\r\n"), std::string::npos);

  // The cookie carries the session from here on.
  auto withCookie = Client();
  // The Digest cookie follows another cookie, so it has to be picked out of a list of several.
  withCookie["HTTP_COOKIE"] = "lang=ja; Digest=" + digest;
  reply = Post("Logout", "UserName=alice", withCookie);
  EXPECT_EQ(reply.body, "logout|alice|---|");
  // Logout clears the cookie by sending it again with an empty value and the same attributes.
  EXPECT_NE(reply.headers.find("Set-Cookie: Digest=; path=/; HttpOnly; SameSite=Strict\r\n"),
            std::string::npos);
  EXPECT_FALSE(HasRecord());
}

TEST_F(LoginCommandTest, RefusedLoginsLeaveNothingBehind) {
  m_site.Settings("AllowAddNewUser=TRUE\r\n");
  // code12 is E_AUTHENTICATION, code9 E_SERVERTYPE, code16 E_INVALIDPARAMETER and code18 E_NOUSER
  // in the fixture's message table.
  const struct {
    const char* authType;
    const char* form;
    const char* page;
  } cases[] = {
      // Without a page folder of the user's own the error page is _system's.
      {"NONE", "txUserName=alice&txPassword=wrong", "error||---|code12"},
      {"NONE", "txUserName=alice", "error||---|code12"},  // the empty password
      {"AUTO", "txUserName=alice&txPassword=wrong", "error||---|code9"},
      {"NONE", "txPassword=secret", "error||---|code16"},
      {"NONE", "txUserName=..&txPassword=secret", "error||---|code18"},
      // The folders of the shared and level address books are no users.
      {"NONE", "txUserName=_Common&txPassword=secret", "error||---|code18"},
      {"NONE", "txUserName=_LEVEL03&txPassword=secret", "error||---|code18"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.authType) + " " + c.form);
    // Each case rewrites the _system userinfo, so only the auth type and the form change between
    // cases.
    m_site.install().Write("_default/_system/userinfo.ini",
                           std::string("[Settings]\r\nRcvProtocol=POP3\r\nRcvAuthType=") +
                               c.authType + "\r\nRcvServerName=127.0.0.1\r\nRcvPortNumber=" +
                               std::to_string(m_mail->Port()) + "\r\n");
    Reply reply = Post("Login", c.form);
    EXPECT_EQ(reply.body, c.page);
    // A refused login sets no cookie and creates no folder, not even for the names _Common and
    // _LEVEL03.
    EXPECT_EQ(reply.headers.find("Set-Cookie"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_site.Join("users/alice")));
    EXPECT_FALSE(fs::exists(m_site.Join("users/_Common")));
    EXPECT_FALSE(fs::exists(m_site.Join("users/_LEVEL03")));
  }
}

TEST_F(LoginCommandTest, ApopAndAutoLogIn) {
  FakePop3Server::Options options;
  // The greeting's bracketed part and apopDigest are what the scripted server compares the APOP
  // command against.
  options.greeting = "+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>";
  options.user = "mrose";
  options.password = "tanstaaf";
  options.apopDigest = "c4c9334bac560ecc979e58001b3e22fb";
  StartMailServer(options);
  for (const char* authType : {"APOP", "AUTO"}) {
    SCOPED_TRACE(authType);
    // AddUser runs on each pass, rewriting the user's auth type before that pass's login.
    m_site.AddUser("mrose", std::string("RcvProtocol=POP3\r\nRcvAuthType=") + authType +
                                "\r\nRcvServerName=127.0.0.1\r\nRcvPortNumber=" +
                                std::to_string(m_mail->Port()) + "\r\n");
    // The previous pass left a live session; without removing its record this login would be
    // refused with code24.
    fs::remove(m_site.AccessFile("mrose"));
    Reply reply = Post("Login", "txUserName=mrose&txPassword=tanstaaf");
    EXPECT_EQ(reply.body, "welcome|mrose|---|");
    EXPECT_EQ(CookieDigest(reply).size(), 32u);
  }
  std::vector<std::string> commands = m_mail->Commands();
  EXPECT_NE(
      std::find(commands.begin(), commands.end(), "APOP mrose c4c9334bac560ecc979e58001b3e22fb"),
      commands.end());
  // With APOP, and with AUTO against a server that offers it, the password is never sent with
  // PASS.
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "PASS tanstaaf"), commands.end());
}

TEST_F(LoginCommandTest, RpopOnlyWhereTheInstallationAllowsIt) {
  AddAlice("RPOP");
  Reply reply = Post("Login", "txUserName=alice&txPassword=secret");
  // code10 is E_SERVERAUTH; RPOP is refused before any connection while EnableRpop is off.
  EXPECT_EQ(reply.body, "error||---|code10");
  EXPECT_EQ(m_mail->Sessions(), 0);  // nothing was even opened
  EXPECT_FALSE(HasRecord());

  ReservedPortsLock reserved;
  FakePop3Server::Options options;
  options.rpop = true;
  // The new server listens on another port, so alice is added again to name it in her userinfo.
  StartMailServer(options);
  AddAlice("RPOP");
  m_site.Settings("EnableRpop=TRUE\r\n");
  reply = Post("Login", "txUserName=alice&txPassword=secret");
  EXPECT_EQ(reply.body, "welcome|alice|---|");
  // An RPOP login must come from a source port below 1024.
  EXPECT_LT(m_mail->LastPeerPort(), 1024);
  EXPECT_TRUE(HasRecord());
}

TEST_F(LoginCommandTest, SecondLoginOfALiveSession) {
  AddAlice();
  Reply first = Post("Login", "txUserName=alice&txPassword=secret");
  std::string digest = CookieDigest(first);
  ASSERT_EQ(digest.size(), 32u);

  // EnableReLogin off: refused even for the same client, whose session lives on.
  std::string before = AccessText();
  // code24 is E_ALREADYLOGIN; with EnableReLogin off even the client that holds the session is
  // refused.
  EXPECT_EQ(Post("Login", "txUserName=alice&txPassword=secret").body, "error|alice|---|code24");
  EXPECT_EQ(Post("Login", "txUserName=alice&txPassword=secret", Client("192.0.2.77")).body,
            "error|alice|---|code24");

  // EnableReLogin on: the same client keeps its digest; another one is refused.
  m_site.Settings("EnableReLogin=TRUE\r\n");
  Reply again = Post("Login", "txUserName=alice&txPassword=secret");
  EXPECT_EQ(again.body, "welcome|alice|---|");
  // The same address and agent get the digest they already had, not a new one.
  EXPECT_EQ(CookieDigest(again), digest);
  std::string renewed = AccessText();
  // A client differs by its address alone or by its agent alone, and either way it is refused.
  for (const auto& other : {Client("192.0.2.77"), Client(kAddress, "Other/1.0")}) {
    EXPECT_EQ(Post("Login", "txUserName=alice&txPassword=secret", other).body,
              "error|alice|---|code24");
    // A refused login leaves the record byte for byte as it was.
    EXPECT_EQ(AccessText(), renewed);
  }
  // Alice is another user, without a folder here: alice's session is not hers.
  EXPECT_EQ(Post("Login", "txUserName=Alice&txPassword=secret").body, "error||---|code18");
  EXPECT_EQ(AccessText(), renewed);
}

TEST_F(LoginCommandTest, TimedOutSessionsOfAnyClientAreReplaced) {
  AddAlice();
  int64_t now = time(nullptr);
  for (const char* relogin : {"FALSE", "TRUE"}) {
    SCOPED_TRACE(relogin);
    m_site.Settings(std::string("LoginTimeout=30\r\nEnableReLogin=") + relogin + "\r\n");
    // Last access an hour ago against a 30-minute timeout: 60 idle minutes make the session stale,
    // from any client and with either EnableReLogin setting.
    std::string old =
        m_site.WriteRecord("alice", "secret", "198.51.100.9", "Elsewhere", now - 7200, now - 3600);
    Reply reply = Post("Login", "txUserName=alice&txPassword=secret");
    EXPECT_EQ(reply.body, "welcome|alice|---|");
    // The stale session is replaced, so a fresh digest is issued.
    EXPECT_NE(CookieDigest(reply), old);
    // The new record names this client's address instead of the old one.
    EXPECT_NE(AccessText().find(std::string("HostAddress=") + kAddress), std::string::npos);
  }
  // A record no key of this server opens is no session either.
  m_site.Settings("");
  m_site.install().Write("users/alice/access.ini", "[Information]\r\nAgentKey=v1:AAAA\r\n");
  EXPECT_EQ(Post("Login", "txUserName=alice&txPassword=secret").body, "welcome|alice|---|");
}

// The record is 20 minutes idle, within the 30-minute timeout, so the session is live.
TEST_F(LoginCommandTest, RefusedSameClientLoginExtendsTheSession) {
  AddAlice();
  m_site.Settings("LoginTimeout=30\r\n");
  int64_t now = time(nullptr);
  std::string digest =
      m_site.WriteRecord("alice", "secret", kAddress, kAgent, now - 3600, now - 1200);
  // The login is refused with code24, yet the record's access time must move to now.
  EXPECT_EQ(Post("Login", "txUserName=alice&txPassword=secret").body, "error||---|code24");
  CCommonInformation information;
  CSessionKey key;
  // The session key from the working folder is what decodes the record's agent key.
  ASSERT_TRUE(key.Load(information.GetWorkingFolder()));
  CAccessProfile record(m_site.AccessFile("alice").c_str());
  ASSERT_TRUE(record.DecodeAgentKey(key));
  EXPECT_GE(record.GetAccessTime(), now);
  CString stored;
  ComputeStoredDigest(record, stored);
  // The stored digest is unchanged, so the cookie the client holds still opens the session.
  EXPECT_EQ(stored, digest.c_str());
}

TEST_F(LoginCommandTest, WithoutCookiesThePageCarriesTheDigest) {
  AddAlice();
  // With cookies off, the digest has to reach the client in the page and come back as a form
  // field.
  m_site.Settings("UseCookie=FALSE\r\n");
  Reply reply = Post("Login", "txUserName=alice&txPassword=secret");
  EXPECT_EQ(reply.headers.find("Set-Cookie"), std::string::npos);
  std::smatch match;
  ASSERT_TRUE(
      std::regex_match(reply.body, match, std::regex("welcome\\|alice\\|([0-9a-f]{32})\\|")))
      << reply.body;
  const std::string digest = match[1].str();  // match points into the body replaced next
  reply = Post("Logout", "UserName=alice&Digest=" + digest);
  // Logout echoes the digest it was given and sets no cookie.
  EXPECT_EQ(reply.body, "logout|alice|" + digest + "|");
  EXPECT_EQ(reply.headers.find("Set-Cookie"), std::string::npos);
  EXPECT_FALSE(HasRecord());
}

}  // namespace
