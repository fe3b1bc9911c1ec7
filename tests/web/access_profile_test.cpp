/*
 * Tests CAccessProfile records against a session key loaded from a fresh temporary folder. One
 * test saves a record whose password is sealed into the AgentKey value, checks the file's layout
 * and 0600 mode, and reads every value back through a second profile. The other writes AgentKey
 * lines that must fail to decode and must leave neither a password nor a login time.
 */
#include "web/access_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "web/session_key.h"

namespace {

TEST(AccessProfileTest, RecordKeepsThePasswordSealedAndReadsItBack) {
  TempFolder dir;
  CSessionKey key;
  ASSERT_TRUE(key.Load(dir.path().c_str()));
  std::string path = dir.Join("access.ini");
  // An old record's DigestString goes at the next save.
  WriteFileBytes(path, "[Information]\r\nDigestString=0123456789abcdef0123456789abcdef\r\n");
  // ':' after the first one and Shift_JIS bytes belong to the password.
  const char kPassword[] = "p:a\x95\x5cs:s";
  const int64_t kLogin = 5000000000LL;  // beyond 32 bits
  {
    CAccessProfile record(path.c_str());
    record.SetLoginTimeText("2026/12/14 10:00:00");
    record.SetAccessTimeText("2026/12/14 10:05:00");
    record.SetUserName("alice");
    record.SetHostAddress("192.0.2.7");
    record.SetBrowserName("Agent/1.0 (X11)");
    // Login and access times go in as 64-bit values 300 seconds apart, with "00ff" as the session
    // value.
    ASSERT_TRUE(record.SetAgentKey(key, kPassword, kLogin, kLogin + 300, "00ff"));
    EXPECT_EQ(record.GetPassword(), kPassword);
    ASSERT_TRUE(record.SaveRecord());
  }
  std::string text = ReadFileBytes(path);
  // Neither the plain password nor the old DigestString may survive in the saved bytes.
  EXPECT_EQ(text.find("p:a"), std::string::npos);
  EXPECT_EQ(text.find("DigestString"), std::string::npos);
  // rfind with position 0 checks a prefix: the file must begin with these lines in this order,
  // with AgentKey right after UserName and its value starting with "v1:".
  EXPECT_EQ(text.rfind("[Information]\r\nLoginTime=2026/12/14 10:00:00\r\n"
                       "AccessTime=2026/12/14 10:05:00\r\nUserName=alice\r\nAgentKey=v1:",
                       0),
            0u);
  EXPECT_NE(text.find("\r\nHostAddress=192.0.2.7\r\nBrowserName=Agent/1.0 (X11)\r\n"),
            std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A new profile reads the file from disk, so these values come from the saved AgentKey and not
  // from the earlier object.
  CAccessProfile again(path.c_str());
  ASSERT_TRUE(again.DecodeAgentKey(key));
  EXPECT_EQ(again.GetLoginTime(), kLogin);
  EXPECT_EQ(again.GetAccessTime(), kLogin + 300);
  EXPECT_EQ(again.GetSessionValue(), "00ff");
  EXPECT_EQ(again.GetPassword(), kPassword);
  EXPECT_EQ(again.GetUserName(), "alice");
}

TEST(AccessProfileTest, RecordsThatDoNotDecodeGiveNoValues) {
  TempFolder dir;
  CSessionKey key;
  ASSERT_TRUE(key.Load(dir.path().c_str()));
  std::string path = dir.Join("access.ini");
  // Going by these cases, the sealed text has the form login,access,session:password, and each
  // case breaks one part of it.
  const std::string refused[] = {
      "",                                                  // no AgentKey
      "AgentKey=plain,text:pw",                            // not sealed
      "AgentKey=" + std::string(key.Seal("12,34:pw")),     // no session value
      "AgentKey=" + std::string(key.Seal("x,34,ab:pw")),   // no number
      "AgentKey=" + std::string(key.Seal("12,34,ab")),     // no ':'
      "AgentKey=" + std::string(key.Seal("-1,34,ab:pw")),  // no time before 1970
  };
  for (const std::string& line : refused) {
    WriteFileBytes(path, "[Information]\r\n" + line + "\r\n");
    CAccessProfile record(path.c_str());
    EXPECT_FALSE(record.DecodeAgentKey(key)) << line;
    EXPECT_EQ(record.GetPassword(), "") << line;
    // A failed decode leaves the login time at 0 and the password empty.
    EXPECT_EQ(record.GetLoginTime(), 0) << line;
  }
}

}  // namespace
