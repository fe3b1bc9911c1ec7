/*
 * Tests of preparing a user's folder at login and of CompareFileTimes. The fixture builds an
 * installation with a "gold" level folder and a "_system" fallback folder under "_default".
 * Prepare builds a CUserInformation for a name and hands it to PrepareUserEnvironment. The tests
 * then check which files land under users/<name>, their contents and permission bits, and what
 * later logins keep or restore.
 */
#include "login/user_environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/common_information.h"
#include "base/result_codes.h"
#include "base/user_information.h"
#include "platform/registry.h"
#include "tests/support/test_installation.h"

namespace {

namespace fs = std::filesystem;

class UserEnvironmentTest : public ::testing::Test {
 protected:
  // Points the registry variable at a file that is never written, then sets up qnshare.ini (new
  // users allowed, default level gold) and the level and system template files.
  void SetUp() override {
    setenv(kRegistryFileVariable, m_install.Join("no-registry.ini").c_str(), 1);
    m_install.Write("qnshare.ini",
                    "[Settings]\r\nAllowAddNewUser=TRUE\r\nDefaultUserLevel=gold\r\n");
    m_install.Write("_default/gold/userinfo.ini", "[Settings]\r\nUserLevel=gold\r\n");
    m_install.Write("_default/gold/htmlform/default.css", "gold");
    m_install.Write("_default/_system/mailbox.ini", "[Mailbox]\r\n");
    m_install.Write("_default/_system/htmlform/default.css", "system");
  }
  // Clears the variable so the registry setting does not leak into other tests in the same
  // process.
  void TearDown() override { unsetenv(kRegistryFileVariable); }

  // Returns the CUserInformation error when construction already failed, so PrepareUserEnvironment
  // only runs on a user that loaded.
  int Prepare(const char* name) {
    CCommonInformation information;
    CUserInformation user(&information, name);
    if (user.GetError()) return user.GetError();
    return PrepareUserEnvironment(user);
  }
  std::string User(const std::string& relative) { return m_install.Join("users/taro/" + relative); }
  // Keeps only the permission bits, and returns 0 when stat fails, so a missing path never matches
  // an expected mode.
  static unsigned Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
  // Sets access and modification times to the same whole second, so tests control which copy
  // counts as newer.
  static void SetTime(const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  TestInstallation m_install;
};

TEST_F(UserEnvironmentTest, NewUserGetsTheLevelsFilesFallingBackToSystem) {
  ASSERT_EQ(Prepare("taro"), RESULT_SUCCESS);
  EXPECT_EQ(ReadFileBytes(User("userinfo.ini")), "[Settings]\r\nUserLevel=gold\r\n");
  // gold has no mailbox.ini, so the copy comes from _system; default.css exists in both and gold's
  // copy wins.
  EXPECT_EQ(ReadFileBytes(User("mailbox.ini")), "[Mailbox]\r\n");  // from _system
  EXPECT_EQ(ReadFileBytes(User("htmlform/default.css")), "gold");
  EXPECT_EQ(Mode(User("")), 0700u);
  EXPECT_EQ(Mode(User("addrbook")), 0700u);
  EXPECT_EQ(Mode(User("template")), 0700u);
  EXPECT_EQ(Mode(User("htmlform")), 0755u);  // served to browsers
  EXPECT_EQ(Mode(User("htmlform/default.css")), 0644u);
  EXPECT_EQ(Mode(User("userinfo.ini")), 0600u);
}

TEST_F(UserEnvironmentTest, LaterLoginsRestoreWhatIsMissingAndKeepTheUsersFiles) {
  ASSERT_EQ(Prepare("taro"), RESULT_SUCCESS);
  m_install.Write("users/taro/userinfo.ini", "[Settings]\r\nUserLevel=gold\r\nFullName=own\r\n");
  m_install.Write("users/taro/mailbox.ini", "[Mailbox]\r\nown\r\n");
  m_install.Write("users/taro/htmlform/default.css", "own");
  // Both style sheets get the same second, so the user's edited copy is not older and stays.
  time_t now = time(nullptr);
  SetTime(m_install.Join("_default/gold/htmlform/default.css"), now - 100);
  SetTime(User("htmlform/default.css"), now - 100);  // same second: kept
  fs::remove_all(User("template"));
  ASSERT_EQ(Prepare("taro"), RESULT_SUCCESS);
  EXPECT_EQ(ReadFileBytes(User("userinfo.ini")),
            "[Settings]\r\nUserLevel=gold\r\nFullName=own\r\n");
  EXPECT_EQ(ReadFileBytes(User("mailbox.ini")), "[Mailbox]\r\nown\r\n");
  EXPECT_EQ(ReadFileBytes(User("htmlform/default.css")), "own");
  EXPECT_TRUE(fs::is_directory(User("template")));

  // A deleted mailbox.ini comes back; a level's style sheet edited later replaces the copy.
  fs::remove(User("mailbox.ini"));
  // The level copy is now 90 seconds newer than the user's copy at now - 100, so the next login
  // overwrites it.
  SetTime(m_install.Join("_default/gold/htmlform/default.css"), now - 10);
  ASSERT_EQ(Prepare("taro"), RESULT_SUCCESS);
  EXPECT_EQ(ReadFileBytes(User("mailbox.ini")), "[Mailbox]\r\n");
  EXPECT_EQ(ReadFileBytes(User("htmlform/default.css")), "gold");
}

TEST_F(UserEnvironmentTest, MissingLevelFilesAndUnmakeableFolders) {
  fs::remove(m_install.Join("_default/gold/htmlform/default.css"));
  fs::remove(m_install.Join("_default/_system/htmlform/default.css"));
  // Neither gold nor _system has htmlform/default.css, so preparation reports an invalid
  // environment.
  EXPECT_EQ(Prepare("taro"), E_INVALIDENV);
  m_install.Write("_default/_system/htmlform/default.css", "system");
  // A file where a sub-folder belongs.
  m_install.Write("users/jiro/userinfo.ini", "[Settings]\r\nUserLevel=gold\r\n");
  m_install.Write("users/jiro/htmlform", "not a folder");
  // A plain file named htmlform blocks the folder, so folder creation fails.
  EXPECT_EQ(Prepare("jiro"), E_CREATEFOLDER);
  EXPECT_TRUE(fs::is_directory(m_install.Join("users/jiro/addrbook")));  // made before it
}

TEST(CompareFileTimesTest, SecondsDecide) {
  TempFolder dir;
  WriteFileBytes(dir.Join("a"), "a");
  WriteFileBytes(dir.Join("b"), "b");
  struct timespec older[2] = {{1000, 0}, {1000, 0}};
  struct timespec newer[2] = {{2000, 500}, {2000, 500}};
  utimensat(AT_FDCWD, dir.Join("a").c_str(), older, 0);
  utimensat(AT_FDCWD, dir.Join("b").c_str(), newer, 0);
  // a has second 1000 and b has second 2000, so a is older (-1); swapped, the result is 1.
  EXPECT_EQ(CompareFileTimes(dir.Join("a").c_str(), dir.Join("b").c_str()), -1);
  EXPECT_EQ(CompareFileTimes(dir.Join("b").c_str(), dir.Join("a").c_str()), 1);
  struct timespec same[2] = {{2000, 0}, {2000, 0}};
  utimensat(AT_FDCWD, dir.Join("a").c_str(), same, 0);
  // a is now at 2000.000000000 and b at 2000.000000500; the nanoseconds are ignored, so the two
  // count as equal.
  EXPECT_EQ(CompareFileTimes(dir.Join("a").c_str(), dir.Join("b").c_str()), 0);
  // A missing file gives 0, the same as equal times.
  EXPECT_EQ(CompareFileTimes(dir.Join("a").c_str(), dir.Join("none").c_str()), 0);
}

}  // namespace
