/*
 * Checks CCommonInformation, which finds the installation folder and its shared settings, and
 * CUserInformation, which loads one user's settings through it. Each test runs on a fresh
 * TestInstallation, writes qnshare.ini through Settings and then builds new objects to read it.
 * The cases cover which installation folders are accepted, making the work folder, the login
 * timeout default, and how paths and URLs are joined. They also cover the user folder lookup, the
 * fallback from user to level to _system files, and the error codes for refused or missing users.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/common_information.h"
#include "base/result_codes.h"
#include "base/user_information.h"
#include "platform/registry.h"
#include "tests/support/test_installation.h"

namespace {

const char kUserInfo[] = "[Settings]\r\nUserLevel=gold\r\nUserName=acct\r\n";

class InformationTest : public ::testing::Test {
 protected:
  // The variable points at a file that is never written, so nothing outside the test can supply an
  // installation.
  void SetUp() override {
    // Nothing outside the test may name an installation.
    setenv(kRegistryFileVariable, m_install.Join("no-registry.ini").c_str(), 1);
  }
  void TearDown() override { unsetenv(kRegistryFileVariable); }

  void Settings(const std::string& lines) {
    m_install.Write("qnshare.ini", "[Settings]\r\n" + lines);
  }

  TestInstallation m_install;
};

TEST_F(InformationTest, InstallationFolderMustBeAnExistingFolderNamedInFull) {
  std::string deep = m_install.path();
  while (deep.size() < 300) deep += "/" + std::string(60, 'd');
  std::filesystem::create_directories(deep);
  m_install.Write("file", "x");
  const struct {
    std::string target;
    int error;
  } cases[] = {
      {m_install.path(), 0},
      {"", E_TARGETFOLDER},
      {m_install.Join("missing"), E_TARGETFOLDER},
      {m_install.Join("file"), E_TARGETFOLDER},
      // Too long for its 259-byte buffer: a cut value would name another folder.
      {deep, E_TARGETFOLDER},
  };
  for (const auto& c : cases) {
    TestInstallation::SetTarget(c.target);
    CCommonInformation info;
    EXPECT_EQ(info.GetError(), c.error) << c.target;
    EXPECT_EQ(info.GetProfile() != nullptr, c.error == 0) << c.target;
  }
  RegistryClearValues();
  CCommonInformation unset;
  // With no target set at all the error is the same, yet the timeout and cookie getters still give
  // their defaults.
  EXPECT_EQ(unset.GetError(), E_TARGETFOLDER);
  EXPECT_EQ(unset.GetLoginTimeout(), 1800);
  EXPECT_TRUE(unset.GetUseCookie());
}

TEST_F(InformationTest, WithoutSharedSettingsEveryDefaultHoldsAndWorkFolderIsMade) {
  CCommonInformation info;
  ASSERT_EQ(info.GetError(), 0);
  EXPECT_EQ(info.GetProfile()->GetLoggingLevel(), 3);
  EXPECT_EQ(info.GetProfile()->GetDefaultUserLevel(), "_system");
  EXPECT_EQ(info.GetLoginTimeout(), 1800);
  struct stat st {};
  // The default work folder is made under the installation with mode 0700, open to the owner
  // alone.
  ASSERT_EQ(stat(m_install.Join("work").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(InformationTest, WorkingFolderIsMadeWithItsParentsOrFailsWith20) {
  Settings("WorkingDirectory=" + m_install.Join("w1/w2") + "\r\n");
  {
    CCommonInformation info;
    EXPECT_EQ(info.GetError(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_install.Join("w1/w2")));
    EXPECT_EQ(info.GetWorkingFolder(), m_install.Join("w1/w2").c_str());
  }
  m_install.Write("blocker", "x");
  // A file standing where a parent folder should be blocks the working folder and gives
  // E_WORKFOLDER.
  Settings("WorkingDirectory=" + m_install.Join("blocker/w") + "\r\n");
  CCommonInformation blocked;
  EXPECT_EQ(blocked.GetError(), E_WORKFOLDER);
}

TEST_F(InformationTest, LoginTimeoutNegativeCountsAs1800) {
  const struct {
    const char* text;
    int minutes;
  } cases[] = {{"-5", 1800},
               {"0", 0},
               {"30", 30},
               // No number is no choice to let sessions live for ever.
               {"", 1800},
               {"abc", 1800},
               {"0x10", 1800}};
  // A plain decimal is taken as it is, 0 included, while a negative value, an empty value, words
  // and hex text all give 1800.
  for (const auto& c : cases) {
    Settings(std::string("LoginTimeout=") + c.text + "\r\n");
    CCommonInformation info;
    EXPECT_EQ(info.GetLoginTimeout(), c.minutes) << c.text;
  }
}

TEST_F(InformationTest, PathsAndLinksJoinTheGivenParts) {
  CCommonInformation info;
  std::string root = m_install.path();
  CString path;
  info.MakePath("users", "taro", "cache", nullptr, path);
  EXPECT_EQ(path, (root + "\\users\\taro\\cache").c_str());
  // Null parts are skipped, so with all four null the path is the installation folder alone; the
  // empty part below is skipped in the same way.
  info.MakePath(nullptr, nullptr, nullptr, nullptr, path);
  EXPECT_EQ(path, root.c_str());
  info.MakeFilePath("_default", "", "htmlform", nullptr, "Next.html", path);
  EXPECT_EQ(path, (root + "\\_default\\htmlform\\Next.html").c_str());
  CString url;
  info.MakeUrl("users", "taro", "htmlform", nullptr, url);
  EXPECT_EQ(url, "../users/taro/htmlform");

  // No backslash is added after a target that already ends in a separator, which gives
  // root/log\a.log.
  TestInstallation::SetTarget(root + "/");  // a folder that ends in a separator
  CCommonInformation slash;
  slash.MakeFilePath("log", nullptr, nullptr, nullptr, "a.log", path);
  EXPECT_EQ(path, (root + "/log\\a.log").c_str());
}

// The user's folder is asked for many times a request; the answer may only
// be kept once the folder is there, so a folder made meanwhile is found.
TEST_F(InformationTest, UserFolderMadeDuringTheRequestIsFound) {
  CCommonInformation info;
  EXPECT_EQ(info.GetUserFolderName("carol"), "carol");  // no folder yet
  std::filesystem::create_directories(m_install.Join("users/:carol"));
  EXPECT_EQ(info.GetUserFolderName("carol"), ":carol");
  std::filesystem::create_directories(m_install.Join("users/carol"));
  EXPECT_EQ(info.GetUserFolderName("carol"), ":carol");  // found once, kept
  // A plain folder name wins when both exist, so a fresh object finds carol. info keeps :carol
  // because that was the folder first found, and its first answer, given before any folder
  // existed, was not kept.
  EXPECT_EQ(CCommonInformation().GetUserFolderName("carol"), "carol");
}

TEST_F(InformationTest, FindUserFileFallsBackFromUserToLevelToSystem) {
  std::string root = m_install.path();
  CCommonInformation info;
  CString path;

  // Nothing anywhere: FALSE, and the path is the last one tried.
  EXPECT_FALSE(info.FindUserFile("taro", "gold", "htmlform", nullptr, "a.html", path));
  EXPECT_EQ(path, (root + "\\_default\\_system\\htmlform\\a.html").c_str());
  // With the level given as _SYSTEM, the last path tried keeps the level's own spelling.
  EXPECT_FALSE(info.FindUserFile("taro", "_SYSTEM", nullptr, nullptr, "a.html", path));
  EXPECT_EQ(path, (root + "\\_default\\_SYSTEM\\a.html").c_str());

  m_install.Write("_default/_system/x/a.html", "s");
  EXPECT_TRUE(info.FindUserFile("taro", "gold", "x", nullptr, "a.html", path));
  EXPECT_EQ(path, (root + "\\_default\\_system\\x\\a.html").c_str());
  m_install.Write("_default/gold/x/a.html", "g");
  EXPECT_TRUE(info.FindUserFile("taro", "gold", "x", nullptr, "a.html", path));
  EXPECT_EQ(path, (root + "\\_default\\gold\\x\\a.html").c_str());
  m_install.Write("users/taro/x/a.html", "u");
  EXPECT_TRUE(info.FindUserFile("taro", "gold", "x", nullptr, "a.html", path));
  EXPECT_EQ(path, (root + "\\users\\taro\\x\\a.html").c_str());
  // Without a login name nothing under users is looked at.
  EXPECT_TRUE(info.FindUserFile(nullptr, "gold", "x", nullptr, "a.html", path));
  EXPECT_EQ(path, (root + "\\_default\\gold\\x\\a.html").c_str());
  // Names that are not one folder name are passed over, never joined.
  m_install.Write("users/x/a.html", "escape");
  // Both names hold separators, so the user and level steps are passed over and only the _system
  // file is found.
  EXPECT_TRUE(info.FindUserFile("..\\users\\x", "..\\..\\users\\x", "x", nullptr, "a.html", path));
  EXPECT_EQ(path, (root + "\\_default\\_system\\x\\a.html").c_str());
}

// One row of the user table: error is the expected code, account and level are the expected getter
// results, and newUser says whether the user was set up from a level's copy.
struct UserCase {
  const char* title;
  const char* settings;  // lines of qnshare.ini
  const char* login;
  int error;
  const char* account;
  const char* level;
  bool newUser;
};

TEST_F(InformationTest, UserInformationFindsTheSettingsFileOrTheRightCode) {
  m_install.Write("users/taro/userinfo.ini", kUserInfo);
  m_install.Write("users/hanako/userinfo.ini", "[Settings]\r\nUserName=\r\n");
  m_install.Write("users/jiro/userinfo.ini", "[Settings]\r\nUserLevel=..\\gold\r\n");
  // The double-byte login case below must find this file, which is written under the name's
  // on-disk bytes.
  m_install.Write("users/\xe8\xa1\xa8/userinfo.ini", kUserInfo);  // 表 on disk
  m_install.Write("_default/gold/userinfo.ini", "[Settings]\r\nUserLevel=gold\r\n");
  m_install.Write("_default/silver/userinfo.ini", "[Settings]\r\nUserLevel=silver\r\n");
  const char kNew[] = "AllowAddNewUser=TRUE\r\nDefaultUserLevel=gold\r\n";
  const UserCase cases[] = {
      {"own file", "", "taro", 0, "acct", "gold", false},
      {"empty account", "", "hanako", 0, "hanako", "_system", false},
      {"double-byte name", "", "\x95\x5c", 0, "acct", "gold", false},
      {"no file, no new users", "", "saburo", E_NOUSER, "", "_system", false},
      {"new user takes the level's copy", kNew, "saburo", 0, "saburo", "gold", true},
      {"new user, missing level, _system's copy",
       "AllowAddNewUser=TRUE\r\nDefaultUserLevel=iron\r\n", "saburo", E_INVALIDENV, "", "iron",
       false},
      {"level in file not a folder name", "", "jiro", E_INVALIDENV, "", "_system", false},
      {"default level not a folder name", "AllowAddNewUser=TRUE\r\nDefaultUserLevel=..\\gold\r\n",
       "saburo", E_INVALIDENV, "", "_system", false},
      {"empty", kNew, "", E_NOUSER, "", "gold", false},
      {"dot", kNew, ".", E_NOUSER, "", "gold", false},
      {"dot dot", kNew, "..", E_NOUSER, "", "gold", false},
      {"backslash", kNew, "..\\taro", E_NOUSER, "", "gold", false},
      {"slash", kNew, "a/b", E_NOUSER, "", "gold", false},
      {"colon", kNew, "c:", E_NOUSER, "", "gold", false},
      {"control byte", kNew, "taro\r\n", E_NOUSER, "", "gold", false},
  };
  for (const UserCase& c : cases) {
    Settings(c.settings);
    CCommonInformation info;
    ASSERT_EQ(info.GetError(), 0);
    CUserInformation user(&info, c.login);
    EXPECT_EQ(user.GetError(), c.error) << c.title;
    EXPECT_EQ(user.GetAccountName(), c.account) << c.title;
    EXPECT_EQ(user.GetLevel(), c.level) << c.title;
    EXPECT_EQ(user.IsNewUser(), c.newUser) << c.title;
    EXPECT_EQ(user.GetProfile() != nullptr, c.error == 0) << c.title;
    // A refused name is kept nowhere, so no later path can be built from it.
    bool refused = c.error == E_NOUSER && std::string(c.title) != "no file, no new users";
    EXPECT_EQ(user.GetLoginName(), refused ? "" : c.login) << c.title;
  }
  // Setting up a new user does not make a users/saburo folder.
  EXPECT_FALSE(std::filesystem::exists(m_install.Join("users/saburo")));
}

TEST_F(InformationTest, NewUserFallsBackToSystemLevelThenFails) {
  Settings("AllowAddNewUser=TRUE\r\nDefaultUserLevel=gold\r\n");
  CCommonInformation info;
  {
    CUserInformation user(&info, "saburo");
    // With neither gold's nor _system's userinfo.ini in place, the new user cannot be set up.
    EXPECT_EQ(user.GetError(), E_INVALIDENV);
  }
  m_install.Write("_default/_system/userinfo.ini", "[Settings]\r\nUserName=sys\r\n");
  CUserInformation user(&info, "saburo");
  EXPECT_EQ(user.GetError(), 0);
  EXPECT_TRUE(user.IsNewUser());
  EXPECT_EQ(user.GetAccountName(), "sys");
  EXPECT_EQ(user.GetLevel(), "_system");

  // Without shared information the user is refused with E_NOUSER, and the level stays _system.
  CUserInformation noShared(nullptr, "saburo");
  EXPECT_EQ(noShared.GetError(), E_NOUSER);
  EXPECT_EQ(noShared.GetLevel(), "_system");
}

}  // namespace
