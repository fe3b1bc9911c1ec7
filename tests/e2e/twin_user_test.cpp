// Login names that one careless lookup would take for one another: names that
// differ only in letter case, the NEC and the JIS code of one character, and
// two double-byte codes without a Unicode mapping. Against a dovecot that
// keeps user names byte for byte, each twin is its own account: it sees only
// its own mail, and a session of one never locks the other out, whether new
// users are let in or only those with a folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kMessages[] = "[Messages]\r\nE_ALREADYLOGIN=code24\r\nE_NOUSER=code18\r\n";

struct Twins {
  const char* kind;
  std::string first;  // CP932 bytes
  std::string second;
};

const Twins kTwins[] = {
    {"letter case", "carol", "Carol"},
    {"NEC and JIS codes of one character", "t\x87\x90", "t\x81\xe0"},
    {"codes without a Unicode mapping", "u\x85\x40", "u\xeb\x40"},
};

std::string FormValue(const std::string& bytes) {
  std::string out;
  char hex[4];
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += hex;
  }
  return out;
}

std::string Message(const std::string& subject) {
  return "From: sender@example.jp\r\nTo: someone@example.jp\r\nSubject: " + subject +
         "\r\nMessage-ID: <" + subject +
         "@example.jp>\r\nDate: Mon, 1 Jun 2026 10:00:00 +0900\r\n\r\nbody of " + subject + "\r\n";
}

class TwinUserE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    m_dovecot.KeepUserNamesAsGiven();
    for (size_t i = 0; i < std::size(kTwins); ++i) {
      for (int which : {0, 1}) {
        const std::string& user = Name(i, which);
        ASSERT_TRUE(m_dovecot.AddUser(user, Password(i, which)));
      }
    }
    ASSERT_TRUE(m_dovecot.AddUser("Dave", "pwD") && m_dovecot.AddUser("dave", "pwd"));
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    for (size_t i = 0; i < std::size(kTwins); ++i) {
      for (int which : {0, 1})
        ASSERT_TRUE(m_dovecot.Deliver(Name(i, which), Message(Tag(i, which))));
    }
    m_install.Write("message.ini", kMessages);
    AllowNewUsers(true);
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), {"POP3", "NONE"}, m_dovecot));
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
  }

  void AllowNewUsers(bool allow) {
    m_install.Write("qnshare.ini", std::string("[Settings]\r\nAllowAddNewUser=") +
                                       (allow ? "TRUE" : "FALSE") + "\r\n");
  }
  static const std::string& Name(size_t twins, int which) {
    return which ? kTwins[twins].second : kTwins[twins].first;
  }
  static std::string Password(size_t twins, int which) {
    return "pw" + std::to_string(twins) + (which ? "b" : "a");
  }
  // The subject of the one message of each account.
  static std::string Tag(size_t twins, int which) {
    return "mail-of-" + std::to_string(twins) + (which ? "b" : "a");
  }

  // Logs the twin in; the session, or none when the login was refused.
  FormSession LogIn(size_t twins, int which, HttpReply* reply = nullptr) {
    FormSession session(m_server.Port());
    if (!session.LogIn(FormValue(Name(twins, which)), Password(twins, which)) && reply) {
      *reply = session.Post("qnentry?Login", "txUserName=" + FormValue(Name(twins, which)) +
                                                 "&txPassword=" + Password(twins, which));
    }
    return session;
  }
  HttpReply Pull(const FormSession& session, size_t twins, int which, const std::string& command,
                 const std::string& form = "") {
    return session.Post("qnpull?" + command, "UserName=" + FormValue(Name(twins, which)) +
                                                 "&Digest=---&Mailbox=inbox&" + form);
  }
  // The twin lists its inbox and opens its first message: only its own.
  void ExpectOwnMail(const FormSession& session, size_t twins, int which) {
    const std::string own = Tag(twins, which), other = Tag(twins, 1 - which);
    HttpReply list = Pull(session, twins, which, "MailList", "Refresh=1");
    EXPECT_NE(list.body.find(own), std::string::npos) << list.body;
    EXPECT_EQ(list.body.find(other), std::string::npos) << list.body;
    HttpReply message = Pull(session, twins, which, "OpenMail", "SeqNo=1");
    EXPECT_NE(message.body.find("body of " + own), std::string::npos) << message.body;
    EXPECT_EQ(message.body.find("body of " + other), std::string::npos);
  }
  void LogOut(const FormSession& session, size_t twins, int which) {
    session.Post("qnentry?Logout", "UserName=" + FormValue(Name(twins, which)) + "&Digest=---");
  }
  static std::string Code(const HttpReply& reply) {
    std::smatch m;
    return std::regex_search(reply.body, m, std::regex("code[0-9]+")) ? m.str() : "";
  }

  // One twin after the other, then both at once.
  void ExpectTwinsApart(size_t i) {
    SCOPED_TRACE(kTwins[i].kind);
    for (int which : {0, 1}) {
      FormSession session = LogIn(i, which);
      ASSERT_FALSE(session.Digest().empty()) << which;
      ExpectOwnMail(session, i, which);
      LogOut(session, i, which);
    }
    FormSession first = LogIn(i, 0);
    ASSERT_FALSE(first.Digest().empty());
    HttpReply refused;
    FormSession second = LogIn(i, 1, &refused);
    ASSERT_FALSE(second.Digest().empty()) << Code(refused);
    ExpectOwnMail(first, i, 0);
    ExpectOwnMail(second, i, 1);
    LogOut(first, i, 0);
    LogOut(second, i, 1);
  }

  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_server;
};

TEST_F(TwinUserE2eTest, EachTwinHasItsOwnMailAndSession) {
  for (size_t i = 0; i < std::size(kTwins); ++i) ExpectTwinsApart(i);
  // As shipped, only users with a folder get in: those folders still hold
  // each twin apart.
  AllowNewUsers(false);
  for (size_t i = 0; i < std::size(kTwins); ++i) ExpectTwinsApart(i);
}

// Without new users, a folder is found only by the name it was made for,
// however it was made: never by another spelling of that name.
TEST_F(TwinUserE2eTest, AFolderAdmitsOnlyItsOwnName) {
  for (size_t i = 0; i < std::size(kTwins); ++i) {
    SCOPED_TRACE(kTwins[i].kind);
    AllowNewUsers(true);
    FormSession session = LogIn(i, 0);
    ASSERT_FALSE(session.Digest().empty());
    LogOut(session, i, 0);
    AllowNewUsers(false);
    HttpReply refused;
    EXPECT_TRUE(LogIn(i, 1, &refused).Digest().empty());
    EXPECT_EQ(Code(refused), "code18") << refused.body;
    EXPECT_FALSE(LogIn(i, 0).Digest().empty());
  }
  // A folder an administrator made by hand under a name with capitals.
  const std::string level = m_install.Read("_default/_system/userinfo.ini");
  m_install.Write("users/Dave/userinfo.ini", level);
  FormSession dave(m_server.Port());
  EXPECT_TRUE(dave.LogIn("Dave", "pwD"));
  dave.Post("qnentry?Logout", "UserName=Dave&Digest=---");
  EXPECT_FALSE(FormSession(m_server.Port()).LogIn("dave", "pwd"));
}

}  // namespace
}  // namespace e2e
