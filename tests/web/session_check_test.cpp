/*
 * Tests the session check a user's request goes through: finding the Digest cookie, computing and
 * comparing session digests, the idle time-out and access-time arithmetic, and
 * CUserContext::CheckSession run against access records on disk. The SessionCheckTest fixture
 * gives each test its own site, where SessionInstallation writes a user's record and settings and
 * the session key lives under work. Each Check call builds a fresh CUserContext, so the only state
 * shared between calls is that site: the record file, the settings and the key. Several tests
 * compare the record's bytes before and after a check to see whether the check rewrote it.
 */
#include "web/session_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/common_information.h"
#include "base/date_time_format.h"
#include "base/result_codes.h"
#include "platform/registry.h"
#include "tests/support/fake_request.h"
#include "tests/support/file_size_limit.h"
#include "tests/web/session_fixture.h"
#include "web/session_cookie.h"
#include "web/session_digest.h"
#include "web/session_lock.h"
#include "web/user_context.h"

namespace {

// FindDigestCookie returns true only for a cookie whose whole name is Digest, in any letter case.
// When the name appears twice, the first value wins. A bare "Digest" without '=' is not a cookie
// and is not found.
TEST(SessionCookieTest, DigestIsFoundAmongOtherCookies) {
  const struct {
    const char* header;
    const char* digest;  // null: none found
  } cases[] = {
      {"Digest=abc", "abc"},
      {"digest=abc", "abc"},  // the name in any letter case
      {"theme=dark; Digest=abc; lang=ja", "abc"},
      {"Digest=abc;other=1", "abc"},
      {"XDigest=1; Digest=abc", "abc"},  // only the whole name counts
      {"Digest=first; Digest=second", "first"},
      {"Digest=", ""},
      {"Digest", nullptr},
      {"DigestX=abc", nullptr},
      {"a=b", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    // The "none" seed shows that a failed search leaves the out parameter untouched.
    CString digest = "none";
    EXPECT_EQ(FindDigestCookie(c.header, digest), c.digest != nullptr) << c.header;
    EXPECT_EQ(digest, c.digest ? c.digest : "none") << c.header;
  }
  CString line;
  // The format takes the digest as its one argument and yields a complete header line ending in
  // CRLF. The clearing line has the same attributes, so a browser replaces the same cookie.
  line.Format(kSetDigestCookieFormat, "00ff");
  EXPECT_EQ(line, "Set-Cookie: Digest=00ff; path=/; HttpOnly; SameSite=Strict\r\n");
  EXPECT_STREQ(kClearDigestCookie, "Set-Cookie: Digest=; path=/; HttpOnly; SameSite=Strict\r\n");
}

TEST(SessionDigestTest, EveryPartOfTheSessionChangesTheDigest) {
  // These fields are the inputs of the session digest. Compute yields 32 characters.
  CSessionDigest base;
  base.m_nLoginTime = 1700000000;
  base.m_strAddress = "192.0.2.1";
  base.m_strUserName = "alice";
  base.m_strPassword = "pw";
  base.m_strUserAgent = "Agent";
  base.m_strSessionValue = "0123456789abcdef0123456789abcdef";
  CString digest;
  base.Compute(digest);
  ASSERT_EQ(digest.GetLength(), 32);
  // SpanIncluding returns the leading run made of the listed characters. It equals the whole
  // digest only if every character is lowercase hex.
  EXPECT_EQ(digest.SpanIncluding("0123456789abcdef"), digest);

  // Six copies each differ from base in one field, by as little as one second, one letter's case
  // or a trailing space. Each must still give a different digest.
  std::vector<CSessionDigest> changed(6, base);
  changed[0].m_nLoginTime += 1;
  changed[1].m_strAddress = "192.0.2.2";
  changed[2].m_strUserName = "Alice";
  changed[3].m_strPassword = "pW";
  changed[4].m_strUserAgent = "Agent ";
  changed[5].m_strSessionValue = "1123456789abcdef0123456789abcdef";
  for (size_t n = 0; n < changed.size(); ++n) {
    CString other;
    changed[n].Compute(other);
    EXPECT_NE(other, digest) << n;
  }
  // A part cannot borrow text from its neighbour.
  CSessionDigest shifted = base;
  // The address text moves into the user name after a newline, and the address is left empty. If
  // the fields were simply joined with newlines, this would give the same input as base, so the
  // test requires an encoding that tells the fields apart.
  shifted.m_strUserName = "alice\n192.0.2.1";
  shifted.m_strAddress = "";
  CString other;
  shifted.Compute(other);
  EXPECT_NE(other, digest);
  // Two calls in a row must differ, so the session value is not a fixed or time-only string.
  EXPECT_NE(MakeSessionValue(), MakeSessionValue());
  EXPECT_EQ(MakeSessionValue().GetLength(), 32);
}

TEST(SessionDigestTest, SecretsCompareExactly) {
  // The comparison is byte for byte, so case and length both count. Two empty secrets and a null
  // never match, so an empty stored value cannot be met by an empty digest.
  EXPECT_TRUE(SecretsEqual("00ff", "00ff"));
  EXPECT_FALSE(SecretsEqual("00ff", "00FF"));
  EXPECT_FALSE(SecretsEqual("00ff", "00ff0"));
  EXPECT_FALSE(SecretsEqual("", ""));
  EXPECT_FALSE(SecretsEqual(nullptr, "00ff"));
}

TEST(SessionTimeoutTest, IdleTimeIsCountedIn64Bits) {
  const int64_t kLate = 5000000000LL;  // past 2038
  const struct {
    int64_t last, now;
    int minutes;
    bool expired;
  } cases[] = {
      {1000, 1000 + 30 * 60, 30, false},  // exactly the time-out: still alive
      {1000, 1000 + 30 * 60 + 1, 30, true},
      {kLate, kLate + 29 * 60, 30, false},
      {kLate, kLate + 31 * 60, 30, true},
      {0, INT64_C(1) << 40, 0, false},  // 0 never expires
      {1000, kLate, INT_MAX, false},    // minutes * 60 beyond 32 bits
      {INT32_MAX, int64_t(INT32_MAX) + 61, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsIdleTimeout(c.last, c.now, c.minutes), c.expired) << c.last << " " << c.minutes;
  }
}

// The one client every record in the fixture is written for.
const char kAddress[] = "192.0.2.10";
const char kAgent[] = "Mozilla/5.0 (X11; Linux)";
const char kPassword[] = "s3cret";

class SessionCheckTest : public ::testing::Test {
 protected:
  // Points the registry variable at a path in this test's site, so settings come from there.
  // TearDown removes the variable so it does not reach later tests.
  void SetUp() override {
    setenv(kRegistryFileVariable, m_site.Join("no-registry.ini").c_str(), 1);
    m_site.AddUser("alice");
  }
  void TearDown() override { unsetenv(kRegistryFileVariable); }

  // A record of a login from kAddress and kAgent, last used idle minutes ago.
  std::string Login(int idleMinutes = 0) {
    // The record's login time is an hour back, and its access time is idleMinutes back. The
    // returned string is the digest a client would present.
    int64_t now = time(nullptr);
    return m_site.WriteRecord("alice", kPassword, kAddress, kAgent, now - 3600,
                              now - int64_t(idleMinutes) * 60);
  }

  struct Outcome {
    int error;
    CString digest;
  };
  // A fresh CCommonInformation and CUserContext per call keep the outcome of one check from
  // carrying into the next. The reported digest is whatever the context holds after the check.
  Outcome Check(std::map<std::string, std::string> variables, const char* user,
                const std::string& digest) {
    CCommonInformation information;
    CUserContext context(&information, "alice");
    FakeRequest request(std::move(variables));
    context.CheckSession(request.context(), user, digest.c_str());
    return {context.GetError(), context.GetDigest()};
  }
  std::map<std::string, std::string> Client() {
    return {{"REMOTE_ADDR", kAddress}, {"HTTP_USER_AGENT", kAgent}};
  }

  SessionInstallation m_site;
};

TEST_F(SessionCheckTest, SessionHoldsOnlyForItsClientUserAndDigest) {
  std::string digest = Login();
  ASSERT_EQ(digest.size(), 32u);
  auto with = [&](const char* name, const char* value) {
    auto v = Client();
    v[name] = value;
    return v;
  };
  auto without = [&](const char* name) {
    auto v = Client();
    v.erase(name);
    return v;
  };
  const struct {
    const char* what;
    std::map<std::string, std::string> variables;
    const char* user;
    std::string digest;
    int error;
  } cases[] = {
      {"same client", Client(), "alice", digest, 0},
      {"another address", with("REMOTE_ADDR", "192.0.2.11"), "alice", digest, E_ALREADYLOGIN},
      {"another agent", with("HTTP_USER_AGENT", "curl/8"), "alice", digest, E_ALREADYLOGIN},
      {"no agent", without("HTTP_USER_AGENT"), "alice", digest, E_ALREADYLOGIN},
      {"user name case", Client(), "Alice", digest, E_ALREADYLOGIN},
      {"upper-case digest", Client(), "alice",
       [&] {
         // Same hex value, other letter case. SecretsEqual is case-sensitive, so this must be
         // refused.
         std::string d = digest;
         for (char& c : d) c = char(toupper(c));
         return d;
       }(),
       E_ALREADYLOGIN},
      {"no digest", Client(), "alice", "~", E_ALREADYLOGIN},
      {"cookie alone", with("HTTP_COOKIE", ("Digest=" + digest).c_str()), "alice", "~", 0},
      {"cookie among others",
       with("HTTP_COOKIE", ("lang=ja; Digest=" + digest + "; theme=x").c_str()), "alice", "~", 0},
      // The cookie wins over the parameter when both are there.
      {"stale cookie", with("HTTP_COOKIE", "Digest=00000000000000000000000000000000"), "alice",
       digest, E_ALREADYLOGIN},
  };
  for (const auto& c : cases) {
    Outcome outcome = Check(c.variables, c.user, c.digest);
    EXPECT_EQ(outcome.error, c.error) << c.what;
    // This holds for failing cases too: GetDigest reports the stored record's digest, not the one
    // the client sent.
    EXPECT_EQ(outcome.digest, digest.c_str()) << c.what;  // the record's digest
  }

  // With cookies off, only the parameter counts.
  m_site.Settings("UseCookie=FALSE\r\n");
  EXPECT_EQ(Check(with("HTTP_COOKIE", ("Digest=" + digest).c_str()), "alice", "~").error,
            E_ALREADYLOGIN);
  // With cookies off, the bogus cookie is ignored and the correct parameter alone passes.
  EXPECT_EQ(Check(with("HTTP_COOKIE", "Digest=0"), "alice", digest).error, 0);
}

TEST_F(SessionCheckTest, FailedChecksLeaveTheRecordAsItWas) {
  // With no record, the error is E_NOLOGIN, and the check does not create a record file.
  EXPECT_EQ(Check(Client(), "alice", "0").error, E_NOLOGIN);
  EXPECT_FALSE(std::filesystem::exists(m_site.AccessFile("alice")));

  std::string digest = Login(5);
  std::string before = ReadFileBytes(m_site.AccessFile("alice"));
  auto other = Client();
  other["REMOTE_ADDR"] = "198.51.100.1";
  EXPECT_EQ(Check(other, "alice", digest).error, E_ALREADYLOGIN);
  EXPECT_EQ(Check(Client(), "ALICE", digest).error, E_ALREADYLOGIN);
  EXPECT_EQ(ReadFileBytes(m_site.AccessFile("alice")), before);

  // A record sealed with another server key belongs to no session given out.
  std::filesystem::remove(m_site.Join("work/session.key"));
  // A new key is used once the old one is gone. The record then no longer matches, which gives
  // E_ALREADYLOGIN, not E_NOLOGIN, and the file is left alone.
  EXPECT_EQ(Check(Client(), "alice", digest).error, E_ALREADYLOGIN);
  EXPECT_EQ(ReadFileBytes(m_site.AccessFile("alice")), before);
}

TEST_F(SessionCheckTest, IdleTimeOutExpiresOrRefreshes) {
  m_site.Settings("LoginTimeout=30\r\n");
  std::string digest = Login(31);
  std::string before = ReadFileBytes(m_site.AccessFile("alice"));
  // 31 idle minutes exceed 30, so the check fails and must not refresh the record.
  EXPECT_EQ(Check(Client(), "alice", digest).error, E_SESSIONTIMEOUT);
  EXPECT_EQ(ReadFileBytes(m_site.AccessFile("alice")), before);

  digest = Login(29);
  before = ReadFileBytes(m_site.AccessFile("alice"));
  // The time is taken before the check, so the refreshed access time must be at least this.
  time_t now = time(nullptr);
  EXPECT_EQ(Check(Client(), "alice", digest).error, 0);
  std::string after = ReadFileBytes(m_site.AccessFile("alice"));
  EXPECT_NE(after, before);
  {
    CCommonInformation information;
    CSessionKey key;
    // The refreshed record must still decode with the site key and keep the password. Its stored
    // access-time text must match its access time.
    ASSERT_TRUE(key.Load(information.GetWorkingFolder()));
    CAccessProfile record(m_site.AccessFile("alice").c_str());
    ASSERT_TRUE(record.DecodeAgentKey(key));
    EXPECT_GE(record.GetAccessTime(), now);
    EXPECT_EQ(record.GetPassword(), kPassword);
    EXPECT_EQ(record.GetAccessTimeText(),
              CDateTimeFormat(record.GetAccessTime()).GetDateTimeText(FALSE));
    EXPECT_EQ(record.GetLoginTimeText(), "2026/01/01 00:00:00");
  }
  // The client's digest stays valid after the refresh.
  EXPECT_EQ(Check(Client(), "alice", digest).error, 0);

  // LoginTimeout=0: a record idle for a year passes and is never touched.
  m_site.Settings("LoginTimeout=0\r\n");
  digest = Login(365 * 24 * 60);
  before = ReadFileBytes(m_site.AccessFile("alice"));
  // A time-out of 0 both disables expiry and skips the refresh, so the record stays
  // byte-identical.
  EXPECT_EQ(Check(Client(), "alice", digest).error, 0);
  EXPECT_EQ(ReadFileBytes(m_site.AccessFile("alice")), before);

  // A negative time-out means the default of 1800 minutes.
  m_site.Settings("LoginTimeout=-5\r\n");
  // 1799 and 1801 minutes sit on either side of the 1800-minute default that a negative setting
  // gives.
  digest = Login(1799);
  EXPECT_EQ(Check(Client(), "alice", digest).error, 0);
  digest = Login(1801);
  EXPECT_EQ(Check(Client(), "alice", digest).error, E_SESSIONTIMEOUT);
}

TEST(SessionTimeoutTest, AccessTimeStaysCurrentForLessThanItsAllowance) {
  const int64_t kNow = 1800000000;
  const struct {
    // The cases fit an allowance of min(minutes, 60) seconds. The access time counts as current
    // when 0 <= age < allowance: 30 minutes gives 30 s, 1800 or 60 gives 60 s, 1 gives 1 s.
    int age;  // seconds since the record's access time; negative: ahead
    int minutes;
    bool current;
  } cases[] = {
      {0, 30, true},    {29, 30, true},    {30, 30, false},  // a second per minute
      {59, 1800, true}, {60, 1800, false},                   // at most a minute
      {59, 60, true},   {60, 60, false},   {0, 1, true},
      {1, 1, false},    {-1, 30, false},   {-3600, 1800, false},  // a clock put back
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAccessTimeCurrent(kNow - c.age, kNow, c.minutes), c.current)
        << c.age << " s, " << c.minutes << " min";
    // Never current once the time-out has fired: a refresh would revive it.
    if (c.current) EXPECT_FALSE(IsIdleTimeout(kNow - c.age, kNow, c.minutes));
  }
}

// A passing check rewrites the record only when its access time is no
// longer current, so a burst of a user's requests writes it once a minute;
// the time-out still counts from the time the record holds.
TEST_F(SessionCheckTest, RecordIsRewrittenOnlyWhenItsAccessTimeIsNoLongerCurrent) {
  m_site.Settings("LoginTimeout=30\r\n");
  const struct {
    int age;  // seconds since the record's access time
    bool rewritten;
  } cases[] = {{0, false}, {20, false}, {40, true}, {29 * 60, true}};
  for (const auto& c : cases) {
    const int64_t now = time(nullptr);
    const std::string digest =
        m_site.WriteRecord("alice", kPassword, kAddress, kAgent, now - 3600, now - c.age);
    const std::string before = ReadFileBytes(m_site.AccessFile("alice"));
    EXPECT_EQ(Check(Client(), "alice", digest).error, 0) << c.age;
    EXPECT_EQ(ReadFileBytes(m_site.AccessFile("alice")) != before, c.rewritten) << c.age;
  }
  // A record left standing by such requests still times out from its stamp.
  const int64_t now = time(nullptr);
  const std::string digest =
      m_site.WriteRecord("alice", kPassword, kAddress, kAgent, now - 3600, now - 30 * 60 - 1);
  const std::string before = ReadFileBytes(m_site.AccessFile("alice"));
  // An access time 1801 s old is past 30 * 60 s, so the check fails even though checks never
  // touched the record.
  EXPECT_EQ(Check(Client(), "alice", digest).error, E_SESSIONTIMEOUT);
  EXPECT_EQ(ReadFileBytes(m_site.AccessFile("alice")), before);
}

// A record that is kept between requests (settled, its access time
// current) still gives way at once to a logout, a new login and a change
// of client made by rewriting it.
TEST_F(SessionCheckTest, LogoutAndLoginTakeEffectAtOnce) {
  m_site.Settings("LoginTimeout=30\r\n");
  const int64_t now = time(nullptr);
  const std::string first =
      m_site.WriteRecord("alice", kPassword, kAddress, kAgent, now - 3600, now);
  // The pause puts every later write and check in a later second than the first write. The two
  // checks then see an age of about one second, under the 30 s allowance, and do not rewrite.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_EQ(Check(Client(), "alice", first).error, 0);
  ASSERT_EQ(Check(Client(), "alice", first).error, 0);

  std::filesystem::remove(m_site.AccessFile("alice"));  // a logout
  // Deleting the file ends the session at the very next check.
  EXPECT_EQ(Check(Client(), "alice", first).error, E_NOLOGIN);

  const std::string second =
      m_site.WriteRecord("alice", kPassword, kAddress, kAgent, now - 60, now);
  // The new record has its own digest, so the first login's digest stops working at once.
  EXPECT_EQ(Check(Client(), "alice", first).error, E_ALREADYLOGIN);
  EXPECT_EQ(Check(Client(), "alice", second).error, 0);

  // The same login from another browser, written in place of the record.
  const std::string third =
      m_site.WriteRecord("alice", kPassword, kAddress, "Other/1.0", now - 60, now);
  // The record now names the other agent, so the earlier digest and this agent fail together.
  EXPECT_EQ(Check(Client(), "alice", second).error, E_ALREADYLOGIN);
  auto other = Client();
  other["HTTP_USER_AGENT"] = "Other/1.0";
  EXPECT_EQ(Check(other, "alice", third).error, 0);
}

// A refresh that cannot be written fails the request as a login that
// cannot write its record does, and leaves the record whole.
TEST_F(SessionCheckTest, RefreshThatCannotBeWrittenFailsTheSession) {
  m_site.Settings("LoginTimeout=30\r\n");
  const std::string digest = Login(5);
  const std::string before = ReadFileBytes(m_site.AccessFile("alice"));
  // Login(5) is past the 30 s allowance, so the check must rewrite the record. The file size
  // limit, half the record's size, makes that write fail.
  std::optional<std::string> error = RunWithFileSizeLimit(
      before.size() / 2, [&] { return std::to_string(Check(Client(), "alice", digest).error); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, std::to_string(E_INVALIDENV));
  // The failed rewrite leaves the old bytes in place. Without the limit, the same digest passes.
  EXPECT_EQ(ReadFileBytes(m_site.AccessFile("alice")), before);
  EXPECT_EQ(Check(Client(), "alice", digest).error, RESULT_SUCCESS);
}

TEST_F(SessionCheckTest, RefreshesNeverBringBackADeletedRecordNorMixRecords) {
  // With the default time-out the allowance is 60 s. A record 60 s old is not current, so the
  // first passing checks rewrite it while the other threads keep checking.
  std::string digest = Login(1);
  std::atomic<bool> stop{false};
  std::atomic<int> passed{0};
  std::vector<std::thread> requests;
  for (int t = 0; t < 6; ++t) {
    requests.emplace_back([&] {
      while (!stop) {
        if (Check(Client(), "alice", digest).error == 0) ++passed;
      }
    });
  }
  while (passed < 30) std::this_thread::yield();
  // Every record seen meanwhile decodes and still matches.
  for (int n = 0; n < 20; ++n) {
    CCommonInformation information;
    // Under the shared lock, the record must never be seen half-written or mixed from two writes:
    // it decodes and yields the client's digest.
    CSessionLock lock(MakeUserFolderPath(information, "alice"), CFileLock::Mode::kShared);
    CSessionKey key;
    ASSERT_TRUE(key.Load(information.GetWorkingFolder()));
    CAccessProfile record(m_site.AccessFile("alice").c_str());
    ASSERT_TRUE(record.DecodeAgentKey(key));
    CString stored;
    ComputeStoredDigest(record, stored);
    EXPECT_EQ(stored, digest.c_str());
  }
  {
    // A logout's deletion, under the same lock.
    CCommonInformation information;
    // The exclusive lock waits for checks holding the record. The deletion then happens while no
    // check is between reading and rewriting it.
    CSessionLock lock(MakeUserFolderPath(information, "alice"), CFileLock::Mode::kExclusive);
    ASSERT_TRUE(lock.IsLocked());
    std::remove(m_site.AccessFile("alice").c_str());
  }
  int after = passed;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  for (std::thread& t : requests) t.join();
  EXPECT_FALSE(std::filesystem::exists(m_site.AccessFile("alice")));
  // Each thread may finish one check it began before the deletion, hence at most six more passes.
  // No refresh may recreate the file.
  EXPECT_LE(passed - after, 6);  // at most the checks already past the lock
}

TEST_F(SessionCheckTest, ReadOnlyCheckOfServedFiles) {
  m_site.Settings("LoginTimeout=30\r\n");
  std::string digest = Login(3);
  std::string before = ReadFileBytes(m_site.AccessFile("alice"));
  CCommonInformation information;
  SessionRequest request{"alice", kAddress, kAgent, digest.c_str()};
  // Login(3) is 180 s old, past the 30 s allowance, yet this read-only check leaves the record
  // byte-identical.
  EXPECT_TRUE(SessionAllowsRead(information, "alice", request));
  EXPECT_EQ(ReadFileBytes(m_site.AccessFile("alice")), before);  // no refresh

  SessionRequest other = request;
  other.address = "192.0.2.99";
  EXPECT_FALSE(SessionAllowsRead(information, "alice", other));
  other = request;
  other.digest = "";
  EXPECT_FALSE(SessionAllowsRead(information, "alice", other));
  // A user name of ".." and an unknown user are both refused.
  EXPECT_FALSE(SessionAllowsRead(information, "..", request));
  EXPECT_FALSE(SessionAllowsRead(information, "bob", request));
  // The rewritten record is 31 minutes idle, so the earlier request no longer passes.
  Login(31);
  EXPECT_FALSE(SessionAllowsRead(information, "alice", request));
}

}  // namespace
