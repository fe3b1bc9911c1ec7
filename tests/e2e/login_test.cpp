// Logging in through qnhttpd against a real dovecot, over POP3 and IMAP4
// (LOGIN and CRAM-MD5): the session cookie, the first-login folders, the
// session record, logout, forced logout, the idle time-out (under a fake
// clock) and the session-gated cache files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kFakeClock[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
const char kAgent[] = "Mozilla/5.0 (X11; Linux) e2e";
const char kMessages[] =
    "[Messages]\r\nE_SOCKETCONNECT=code7\r\nE_SERVERTYPE=code9\r\nE_AUTHENTICATION=code12\r\n"
    "E_NOUSER=code18\r\nE_ALREADYLOGIN=code24\r\nE_NOLOGIN=code25\r\nE_SESSIONTIMEOUT=code26\r\n"
    "E_INVALIDPASSWORD=code27\r\n";

class LoginE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot.AddUser("alice", "s3cret"));
    // A hashed password: the server cannot check a CRAM-MD5 digest against it.
    ASSERT_TRUE(m_dovecot.AddUser("bob", "h4shed", true));
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    m_install.Write("message.ini", kMessages);
    Settings("AllowAddNewUser=TRUE\r\nLoginTimeout=30\r\n");
    UseAuthType("NONE");
  }

  // The qnshare.ini of the test.
  void Settings(const std::string& lines) {
    m_install.Write("qnshare.ini", "[Settings]\r\n" + lines);
  }
  // New users take the _system level's settings: the test's dovecot, over
  // POP3 unless told otherwise.
  void UseAuthType(const char* authType, const char* protocol = "POP3") {
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), {protocol, authType}, m_dovecot));
    std::string ini = m_install.Path() + "/_default/_system/userinfo.ini";
    ASSERT_TRUE(WriteProfileString(ini.c_str(), "Settings", "ExpungeDay", "3"));
  }
  void StartServer(const std::vector<std::string>& environment = {}) {
    m_server.Stop();
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir(), {}, environment))
        << m_server.Log();
  }

  HttpReply Command(const std::string& command, const std::string& form,
                    const std::string& digest = "", const std::string& agent = kAgent,
                    const std::string& source = "") {
    std::string request = "POST /bin/qnentry?" + command +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "User-Agent: " +
                          agent + "\r\nContent-Length: " + std::to_string(form.size()) + "\r\n";
    if (!digest.empty()) request += "Cookie: theme=plain; Digest=" + digest + "\r\n";
    return SendRawFrom(source, m_server.Port(), request + "\r\n" + form);
  }
  // As the shipped login form posts: a refusal shows that form again.
  HttpReply Login(const std::string& user = "alice", const std::string& password = "s3cret") {
    return Command("Login", "Error=login.kpx&txUserName=" + user + "&txPassword=" + password);
  }
  HttpReply UserFile(const std::string& path, const std::string& digest,
                     const std::string& agent = kAgent) {
    std::string headers = "User-Agent: " + agent + "\r\n";
    if (!digest.empty()) headers += "Cookie: Digest=" + digest + "\r\n";
    return Get(m_server.Port(), "/users/alice/" + path, headers);
  }
  HttpReply CacheFile(const std::string& path, const std::string& digest,
                      const std::string& agent = kAgent) {
    return UserFile("cache/" + path, digest, agent);
  }

  // Which page answered, and the code it shows.
  static std::string Page(const HttpReply& reply) {
    if (reply.body.find("value=\"MailList\"") != std::string::npos) return "welcome";
    if (reply.body.find("qnentry?Login") != std::string::npos) return "login";
    // The error page's title, "エラー".
    if (reply.body.find(" \x83\x47\x83\x89\x81\x5b</TITLE>") != std::string::npos) return "error";
    if (reply.body.find("login.kpx") != std::string::npos) return "logout";
    return "?";
  }
  // Whether the page offers to end the session by its password.
  static bool OffersForceLogout(const HttpReply& reply) {
    return reply.body.find("action=\"qnentry?ForceLogout\"") != std::string::npos;
  }
  static std::string Code(const HttpReply& reply) {
    std::smatch m;
    return std::regex_search(reply.body, m, std::regex("code[0-9]+")) ? m.str() : "";
  }
  static std::string Digest(const HttpReply& reply) {
    std::smatch m;
    std::string cookie = reply.Header("Set-Cookie");
    return std::regex_match(cookie, m,
                            std::regex("Digest=([0-9a-f]{32}); path=/; HttpOnly; SameSite=Strict"))
               ? m[1].str()
               : "";
  }
  std::string User(const std::string& relative) const {
    return m_install.Path() + "/users/alice/" + relative;
  }
  // The command and result code of the last access line for a login-module
  // POST, e.g. "Login 12". The line is written once the answer has gone, so
  // it is awaited for a moment.
  std::string LastLoginAccess(const std::string& awaited) const {
    std::string seen;
    for (int i = 0; i < 200 && seen != awaited; ++i) {
      if (i) usleep(10000);
      seen = LastLoginAccessNow();
    }
    return seen;
  }
  std::string LastLoginAccessNow() const {
    const std::string log = m_server.Log();
    const std::string middle = " POST /bin/qnentry ";
    size_t at = log.rfind(middle);
    if (at == std::string::npos) return "";
    std::istringstream rest(log.substr(at + middle.size()));
    std::string command, code;
    rest >> command >> code;
    return command + " " + code;
  }
  std::string Record() const {
    return fs::exists(User("access.ini")) ? m_install.Read("users/alice/access.ini") : "";
  }

  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_server;
};

TEST_F(LoginE2eTest, EachMethodLogsInAndTheFirstLoginPreparesTheUser) {
  const ReceiveProtocol methods[] = {
      {"POP3", "NONE"},  {"POP3", "APOP"},      {"POP3", "AUTO"},
      {"IMAP4", "NONE"}, {"IMAP4", "CRAM-MD5"},
  };
  for (const ReceiveProtocol& method : methods) {
    SCOPED_TRACE(method);
    fs::remove_all(m_install.Path() + "/users/alice");
    UseAuthType(method.authType, method.name);
    StartServer();
    HttpReply reply = Login();
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(Page(reply), "welcome") << reply.body;
    std::string digest = Digest(reply);
    EXPECT_EQ(digest.size(), 32u) << reply.Header("Set-Cookie");
    for (const char* folder : {"addrbook", "htmlform", "template"}) {
      EXPECT_TRUE(fs::is_directory(User(folder))) << folder;
    }
    for (const char* file : {"userinfo.ini", "mailbox.ini", "htmlform/default.css"}) {
      EXPECT_TRUE(fs::is_regular_file(User(file))) << file;
    }
    struct stat st;
    ASSERT_EQ(stat(User("access.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Record().find("s3cret"), std::string::npos);
    EXPECT_EQ(Record().find(digest), std::string::npos);
    EXPECT_EQ(LastLoginAccess("Login 0"), "Login 0");
    EXPECT_EQ(Page(Command("Logout", "UserName=alice", digest)), "logout");
  }
}

TEST_F(LoginE2eTest, ARefusedLoginLeavesNoTrace) {
  const struct {
    ReceiveProtocol method;
    const char* user;
    const char* password;
    const char* code;
  } cases[] = {
      {{"POP3", "NONE"}, "alice", "wrong", "code12"},
      {{"POP3", "APOP"}, "alice", "wrong", "code12"},
      {{"POP3", "AUTO"}, "alice", "wrong", "code9"},
      {{"IMAP4", "NONE"}, "alice", "wrong", "code12"},
      {{"IMAP4", "CRAM-MD5"}, "alice", "wrong", "code12"},
      // The right password, but the server refuses the digest, and CRAM-MD5
      // never falls back to the password in clear.
      {{"IMAP4", "CRAM-MD5"}, "bob", "h4shed", "code12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << c.user);
    UseAuthType(c.method.authType, c.method.name);
    StartServer();
    HttpReply reply = Login(c.user, c.password);
    EXPECT_EQ(Page(reply), "login");
    EXPECT_EQ(Code(reply), c.code);
    // The status is 200 either way: the access line tells a refusal apart.
    const std::string access = std::string("Login ") + (c.code + 4);
    EXPECT_EQ(LastLoginAccess(access), access);
    EXPECT_EQ(reply.HeaderCount("Set-Cookie"), 0);
    EXPECT_FALSE(fs::exists(m_install.Path() + "/users/" + c.user));
  }
  // Over IMAP4 with LOGIN the same user is let in.
  UseAuthType("NONE", "IMAP4");
  StartServer();
  EXPECT_EQ(Page(Login("bob", "h4shed")), "welcome");
}

// A password cut at a NUL must not pass for the part before it.
TEST_F(LoginE2eTest, APasswordHoldingANulIsABadRequest) {
  StartServer();
  const std::string passwords[] = {"s3cret%00junk", "s3cret%00", std::string("s3cret\0junk", 11)};
  for (const std::string& password : passwords) {
    HttpReply reply = Login("alice", password);
    EXPECT_EQ(reply.status, 400) << reply.body;
    EXPECT_EQ(reply.HeaderCount("Set-Cookie"), 0);
    EXPECT_FALSE(fs::exists(User("access.ini")));
  }
  EXPECT_EQ(Page(Login()), "welcome");
}

TEST_F(LoginE2eTest, TheSessionHoldsOnlyForItsClient) {
  StartServer();
  std::string digest = Digest(Login());
  ASSERT_FALSE(digest.empty());
  std::string before = Record();
  HttpReply reply = Command("Logout", "UserName=alice", digest, kAgent, "127.0.0.2");
  EXPECT_EQ(Code(reply), "code24");
  reply = Command("Logout", "UserName=alice", digest, "Other/1.0");
  EXPECT_EQ(Code(reply), "code24");
  // ALICE is another user, who has no session: alice's is left alone.
  reply = Command("Logout", "UserName=ALICE", digest);
  EXPECT_EQ(Code(reply), "code25");
  EXPECT_EQ(Record(), before);

  // A second login while the session lives is refused, even from the same client.
  reply = Login();
  EXPECT_EQ(Code(reply), "code24");
  EXPECT_TRUE(OffersForceLogout(reply));
  // Another client ends it with the password.
  EXPECT_EQ(Code(Command("ForceLogout", "UserName=alice&Password=wrong", "", "Other/1.0")),
            "code27");
  EXPECT_TRUE(fs::exists(User("access.ini")));
  reply = Command("ForceLogout", "UserName=alice&Password=s3cret", "", "Other/1.0");
  EXPECT_EQ(Page(reply), "logout");
  EXPECT_EQ(reply.Header("Set-Cookie"), "Digest=; path=/; HttpOnly; SameSite=Strict");
  EXPECT_FALSE(fs::exists(User("access.ini")));
}

// A refused login shows the login form again, with the reason and the name
// typed, and the right password given there logs in. The form that ends a
// session by its password stands only where it is the way on: a login
// refused because a session is open, or that password mistyped.
TEST_F(LoginE2eTest, ARefusedLoginAsksAgainWithTheNameKept) {
  StartServer();
  const struct {
    const char* name;
    std::string form;
    const char* page;
    const char* code;
    const char* kept;  // the user name field's value
    bool endsSession;
  } cases[] = {
      {"a wrong password", "Error=login.kpx&txUserName=alice&txPassword=wrong", "login", "code12",
       "alice", false},
      {"a name nobody logged in with yet", "Error=login.kpx&txUserName=carol&txPassword=x", "login",
       "code12", "carol", false},
      {"a name that cannot be a user", "Error=login.kpx&txUserName=%3Cb%3E%22x%2Fy&txPassword=x",
       "login", "code18", "&lt;b&gt;&quot;x/y", false},
      {"no password", "Error=login.kpx&txUserName=alice", "login", "code12", "alice", false},
      // A login form of its own that names no page for a refusal.
      {"the error page", "txUserName=alice&txPassword=wrong", "error", "code12", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpReply reply = Command("Login", c.form);
    EXPECT_EQ(Page(reply), c.page);
    EXPECT_EQ(Code(reply), c.code);
    EXPECT_EQ(OffersForceLogout(reply), c.endsSession);
    if (c.kept) {
      EXPECT_NE(reply.body.find(std::string("name=\"txUserName\" value=\"") + c.kept + "\""),
                std::string::npos)
          << reply.body;
    }
  }
  // The right password on the page of a refusal.
  EXPECT_EQ(Page(Login("alice", "wrong")), "login");
  std::string digest = Digest(Login());
  EXPECT_EQ(digest.size(), 32u);

  // A session stands open: the refusal offers to end it, for the name typed.
  HttpReply refused = Login();
  EXPECT_EQ(Page(refused), "login");
  EXPECT_EQ(Code(refused), "code24");
  EXPECT_TRUE(OffersForceLogout(refused));
  EXPECT_NE(refused.body.find("name=\"UserName\" value=\"alice\""), std::string::npos);
  // A mistyped password to end it asks for it again; the right one ends it.
  HttpReply mistyped = Command("ForceLogout", "UserName=alice&Password=wrong", "", "Other/1.0");
  EXPECT_EQ(Page(mistyped), "error");
  EXPECT_EQ(Code(mistyped), "code27");
  EXPECT_TRUE(OffersForceLogout(mistyped));
  HttpReply ended = Command("ForceLogout", "UserName=alice&Password=s3cret", "", "Other/1.0");
  EXPECT_EQ(Page(ended), "logout");
  EXPECT_EQ(Page(Login()), "welcome");
  // Nothing to end: the error page says so and offers no form that cannot help.
  EXPECT_EQ(Page(Command("Logout", "UserName=alice", digest, "Other/1.0")), "error");
  HttpReply none = Command("ForceLogout", "UserName=nobody&Password=x");
  EXPECT_EQ(Code(none), "code25");
  EXPECT_FALSE(OffersForceLogout(none));
}

TEST_F(LoginE2eTest, IdleTimeOutUnderAFakeClock) {
  if (access(kFakeClock, R_OK) != 0) GTEST_SKIP() << "libfaketime is not installed";
  const std::vector<std::string> later = {std::string("LD_PRELOAD=") + kFakeClock, "FAKETIME=+31m",
                                          "FAKETIME_DONT_FAKE_MONOTONIC=1"};
  StartServer();
  std::string digest = Digest(Login());
  ASSERT_FALSE(digest.empty());
  StartServer(later);
  HttpReply reply = Command("Logout", "UserName=alice", digest);
  EXPECT_EQ(Page(reply), "logout");
  EXPECT_EQ(Code(reply), "code26");
  EXPECT_FALSE(fs::exists(User("access.ini")));

  // LoginTimeout=0: a session idle for a year still holds.
  Settings("LoginTimeout=0\r\n");
  StartServer();
  digest = Digest(Login());
  ASSERT_FALSE(digest.empty());
  StartServer({std::string("LD_PRELOAD=") + kFakeClock, "FAKETIME=+365d",
               "FAKETIME_DONT_FAKE_MONOTONIC=1"});
  reply = Command("Logout", "UserName=alice", digest);
  EXPECT_EQ(Page(reply), "logout");
  EXPECT_EQ(Code(reply), "");
}

TEST_F(LoginE2eTest, LogoutPurgesTheCacheAndServedFilesFollowTheSession) {
  StartServer();
  std::string digest = Digest(Login());
  ASSERT_FALSE(digest.empty());
  m_install.Write("users/alice/cache/127.0.0.1/inbox/m1/photo.png", "png bytes");
  m_install.Write("users/alice/cache/127.0.0.1/inbox/m1.mbc", "old");
  m_install.Write("users/alice/cache/127.0.0.1/inbox/m2.mbc", "new");
  fs::last_write_time(User("cache/127.0.0.1/inbox/m1.mbc"),
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 4));

  std::string before = Record();
  HttpReply file = CacheFile("127.0.0.1/inbox/m1/photo.png", digest);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, "png bytes");
  EXPECT_EQ(Record(), before);  // serving a file does not refresh the session
  EXPECT_EQ(CacheFile("127.0.0.1/inbox/m1/photo.png", "").status, 404);
  EXPECT_EQ(CacheFile("127.0.0.1/inbox/m1/photo.png", digest, "Other/1.0").status, 404);
  EXPECT_EQ(CacheFile("127.0.0.1/inbox/m2.mbc", digest).status, 404);
  // The user's own page files follow the same session; templates never go.
  m_install.Write("users/alice/htmlform/own.css", "own{}");
  m_install.Write("users/alice/htmlform/msg_list.kpx", "<!--%UserName%-->");
  HttpReply form = UserFile("htmlform/own.css", digest);
  EXPECT_EQ(form.status, 200);
  EXPECT_EQ(form.body, "own{}");
  EXPECT_EQ(UserFile("htmlform/own.css", "").status, 404);
  EXPECT_EQ(UserFile("htmlform/own.css", digest, "Other/1.0").status, 404);
  EXPECT_EQ(UserFile("htmlform/msg_list.kpx", digest).status, 404);
  for (const char* secret : {"access.ini", "userinfo.ini", "mailbox.ini"}) {
    EXPECT_EQ(Get(m_server.Port(), std::string("/users/alice/") + secret,
                  "Cookie: Digest=" + digest + "\r\n")
                  .status,
              404)
        << secret;
  }

  HttpReply reply = Command("Logout", "UserName=alice", digest);
  EXPECT_EQ(Page(reply), "logout");
  EXPECT_EQ(Code(reply), "");
  EXPECT_FALSE(fs::exists(User("access.ini")));
  EXPECT_FALSE(fs::exists(User("cache/127.0.0.1/inbox/m1.mbc")));
  EXPECT_FALSE(fs::exists(User("cache/127.0.0.1/inbox/m1")));
  EXPECT_TRUE(fs::exists(User("cache/127.0.0.1/inbox/m2.mbc")));
  EXPECT_EQ(CacheFile("127.0.0.1/inbox/m2.mbc", digest).status, 404);
  EXPECT_EQ(UserFile("htmlform/own.css", digest).status, 404);
  EXPECT_EQ(Code(Command("Logout", "UserName=alice", digest)), "code25");
}

// A file old enough to be kept in memory after its first answer is still
// checked against the session on every request.
TEST_F(LoginE2eTest, KeptFilesStillFollowTheSession) {
  StartServer();
  std::string digest = Digest(Login());
  ASSERT_FALSE(digest.empty());
  m_install.Write("users/alice/cache/127.0.0.1/inbox/m1/photo.png", "png bytes");
  m_install.Write("users/alice/htmlform/own.css", "own{}");
  usleep(1200 * 1000);  // files changed within the last moment are not kept
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(CacheFile("127.0.0.1/inbox/m1/photo.png", digest).body, "png bytes");
    EXPECT_EQ(UserFile("htmlform/own.css", digest).body, "own{}");
  }
  EXPECT_EQ(CacheFile("127.0.0.1/inbox/m1/photo.png", "").status, 404);
  EXPECT_EQ(CacheFile("127.0.0.1/inbox/m1/photo.png", digest, "Other/1.0").status, 404);
  EXPECT_EQ(UserFile("htmlform/own.css", "").status, 404);
  Command("Logout", "UserName=alice", digest);
  EXPECT_EQ(UserFile("htmlform/own.css", digest).status, 404);
}

TEST_F(LoginE2eTest, GeneratedPagesShowTheUserOnlyWithinTheSession) {
  m_install.Write("_default/_system/htmlform/whoami.kpx", "[<!--%UserName%-->]");
  StartServer();
  std::string digest = Digest(Login());
  ASSERT_FALSE(digest.empty());
  auto generate = [&](const std::string& agent, const std::string& cookie) {
    std::string headers = "User-Agent: " + agent + "\r\n";
    if (!cookie.empty()) headers += "Cookie: Digest=" + cookie + "\r\n";
    return Get(m_server.Port(), "/bin/qnshare?GenerateHtml&UserName=alice&FileName=whoami.kpx",
               headers);
  };
  EXPECT_EQ(generate(kAgent, digest).body, "[alice]\r\n");
  EXPECT_EQ(Code(generate("Other/1.0", digest)), "code24");
  EXPECT_EQ(Code(generate(kAgent, "")), "code24");
  EXPECT_EQ(Page(Command("Logout", "UserName=alice", digest)), "logout");
  EXPECT_EQ(Code(generate(kAgent, digest)), "code25");
}

}  // namespace
}  // namespace e2e
