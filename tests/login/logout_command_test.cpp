// Logout and ForceLogout through the login extension.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/login/login_fixture.h"

namespace {

namespace fs = std::filesystem;

// The cookie is cleared with an empty value under the same path and attributes it was set with.
const char kClearCookie[] = "Set-Cookie: Digest=; path=/; HttpOnly; SameSite=Strict\r\n";

class LogoutCommandTest : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    // With a 30-minute timeout, Session(31) writes a timed-out session and Session() a live one.
    m_site.Settings("LoginTimeout=30\r\n");
  }
  // A session of alice from kAddress, idle for the minutes given.
  std::string Session(int idleMinutes = 0) {
    // The session started two hours ago; Session(31) puts its last access 1860 seconds before now.
    int64_t now = time(nullptr);
    return m_site.WriteRecord("alice", "secret", kAddress, kAgent, now - 7200,
                              now - int64_t(idleMinutes) * 60);
  }
  std::map<std::string, std::string> WithCookie(const std::string& digest,
                                                std::map<std::string, std::string> v = Client()) {
    // The default client is kAddress with kAgent, the same client that Session records.
    v["HTTP_COOKIE"] = "Digest=" + digest;
    return v;
  }
  bool Clears(const Reply& reply) { return reply.headers.find(kClearCookie) != std::string::npos; }
};

TEST_F(LogoutCommandTest, LogoutAnswersEachStateOfTheSession) {
  AddAlice();
  Reply reply = Post("Logout", "UserName=alice");
  // code25 is E_NOLOGIN; with no record there is nothing to clear, so no cookie is sent.
  EXPECT_EQ(reply.body, "logout|alice|---|code25");
  EXPECT_FALSE(Clears(reply));

  std::string digest = Session(31);
  reply = Post("Logout", "UserName=alice", WithCookie(digest));
  // code26 is E_SESSIONTIMEOUT, and the stale record is still removed and the cookie cleared.
  EXPECT_EQ(reply.body, "logout|alice|---|code26");
  EXPECT_TRUE(Clears(reply));
  EXPECT_FALSE(HasRecord());

  digest = Session();
  std::string before = AccessText();
  // The digest is right but the address differs, so the session belongs to another client.
  reply = Post("Logout", "UserName=alice", WithCookie(digest, Client("192.0.2.77")));
  EXPECT_EQ(reply.body, "error|alice|---|code24");
  EXPECT_FALSE(Clears(reply));
  EXPECT_EQ(AccessText(), before);

  reply = Post("Logout", "UserName=alice", WithCookie(digest));
  EXPECT_EQ(reply.body, "logout|alice|---|");
  EXPECT_TRUE(Clears(reply));
  EXPECT_FALSE(HasRecord());
  // Without a UserName the request is E_INVALIDPARAMETER (code16).
  EXPECT_EQ(Post("Logout", "", WithCookie(digest)).body, "error||---|code16");
}

TEST_F(LogoutCommandTest, LogoutEmptiesTrashAndPurgesTheCache) {
  // EmptyTrash empties the trash on logout, and ExpungeDay=0 purges every cached message as
  // PurgeCache does with a limit of 0.
  AddAlice("NONE", "EmptyTrash=TRUE\r\nExpungeDay=0\r\n");
  m_site.install().Write("users/alice/127.0.0.1/trash/old.mbc", "x");
  m_site.install().Write("users/alice/cache/127.0.0.1/inbox/m1.mbc", "x");
  m_site.install().Write("users/alice/cache/127.0.0.1/inbox/m1/part.txt", "x");
  m_site.install().Write("users/alice/cache/127.0.0.1/kept.txt", "x");
  std::string digest = Session();
  EXPECT_EQ(Post("Logout", "UserName=alice", WithCookie(digest)).body, "logout|alice|---|");
  EXPECT_FALSE(fs::exists(m_site.Join("users/alice/127.0.0.1/trash/old.mbc")));
  EXPECT_FALSE(fs::exists(m_site.Join("users/alice/cache/127.0.0.1/inbox/m1.mbc")));
  EXPECT_FALSE(fs::exists(m_site.Join("users/alice/cache/127.0.0.1/inbox/m1")));
  // kept.txt lies in the store folder, outside every mailbox, so the purge leaves it.
  EXPECT_TRUE(fs::exists(m_site.Join("users/alice/cache/127.0.0.1/kept.txt")));
  EXPECT_FALSE(HasRecord());
}

TEST_F(LogoutCommandTest, UnreachableMailServerStillEndsTheSession) {
  AddAlice();
  std::string digest = Session();
  m_mail->Stop();
  Reply reply = Post("Logout", "UserName=alice", WithCookie(digest));
  // code7 is E_SOCKETCONNECT; the session ends and the cookie is cleared even so.
  EXPECT_EQ(reply.body, "error||---|code7");
  EXPECT_TRUE(Clears(reply));
  EXPECT_FALSE(HasRecord());
}

TEST_F(LogoutCommandTest, ForceLogoutNeedsThePasswordOfTheSession) {
  AddAlice();
  auto elsewhere = Client("198.51.100.20", "Other/2.0");
  EXPECT_EQ(Post("ForceLogout", "UserName=alice&Password=secret", elsewhere).body,
            "error|alice|---|code25");

  Session();
  std::string before = AccessText();
  // A wrong, empty or odd password, or none at all, is refused the same way.
  for (const char* form : {"UserName=alice&Password=wrong", "UserName=alice&Password=",
                           "UserName=alice&Password=~", "UserName=alice"}) {
    SCOPED_TRACE(form);
    auto start = std::chrono::steady_clock::now();
    Reply reply = Post("ForceLogout", form, elsewhere);
    // Each refusal must take at least 900 ms before the answer comes.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(reply.body, "error|alice|---|code27");
    EXPECT_FALSE(Clears(reply));
    // A refused ForceLogout leaves the session record unchanged.
    EXPECT_EQ(AccessText(), before);
  }
  Reply reply = Post("ForceLogout", "UserName=alice&Password=secret", elsewhere);
  EXPECT_EQ(reply.body, "logout|alice|---|");
  EXPECT_TRUE(Clears(reply));
  EXPECT_FALSE(HasRecord());

  // A timed-out session goes the same way; a live one of this client needs no password.
  Session(31);
  // The password is sent here; the timed-out record is removed all the same.
  EXPECT_EQ(Post("ForceLogout", "UserName=alice&Password=secret").body, "logout|alice|---|");
  EXPECT_FALSE(HasRecord());
  std::string digest = Session();
  // No password is sent; the cookie from the session's own client is enough.
  EXPECT_EQ(Post("ForceLogout", "UserName=alice", WithCookie(digest)).body, "logout|alice|---|");
  EXPECT_FALSE(HasRecord());
}

}  // namespace
