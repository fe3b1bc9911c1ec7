// The address books' own reading of qnshare.ini and userinfo.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "send/system_settings.h"
#include "send/user_settings.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Joins the levels as "key=title;" in the order GetLevels returns them.
std::string Levels(const CSystemSettings& settings) {
  std::string text;
  for (const UserLevelEntry& level : settings.GetLevels()) {
    text += std::string(level.key) + "=" + level.title.c_str() + ";";
  }
  return text;
}

// MaxUserLevel bounds which _levelNN keys count. With the default of 10, _level99 is dropped. With
// 3, _level05 goes too. With a value as large as 4000000000, all four stay. A negative or
// non-numeric value keeps none.
TEST(BookSettingsTest, TheLevelListIsBoundedAndBuiltFromTheKeysPresent) {
  const char* levelKeys = "_level00=A\r\n_level02=B\r\n_level05=C\r\n_level99=Z\r\n";
  const struct {
    const char* max;
    const char* levels;
  } cases[] = {
      {"", "_level00=A;_level02=B;_level05=C;"},  // 10 levels by default
      {"MaxUserLevel=3\r\n", "_level00=A;_level02=B;"},
      {"MaxUserLevel=4000000000\r\n", "_level00=A;_level02=B;_level05=C;_level99=Z;"},
      {"MaxUserLevel=-4\r\n", ""},
      {"MaxUserLevel=many\r\n", ""},
  };
  for (const auto& c : cases) {
    TempFolder install;
    WriteFileBytes(install.Join("qnshare.ini"), std::string("[Settings]\r\n") + c.max + levelKeys);
    CSystemSettings settings;
    settings.Open(install.Join("qnshare.ini").c_str());
    EXPECT_EQ(Levels(settings), c.levels) << c.max;
  }
}

// BaseFolder here names a folder that does not exist, and the base folder comes out as the install
// folder. The users folder is joined with a backslash, and the other values take their defaults.
TEST(BookSettingsTest, DefaultsFoldersAndTitles) {
  TempFolder install;
  const std::string longTitle(300, 'x');
  WriteFileBytes(install.Join("qnshare.ini"), "[Settings]\r\nBaseFolder=" + install.Join("none") +
                                                  "\r\n_common=" + longTitle + "\r\n");
  CSystemSettings settings;
  settings.Open(install.Join("qnshare.ini").c_str());
  EXPECT_EQ(std::string(settings.GetBaseFolder()), install.path());
  EXPECT_EQ(std::string(settings.GetUsersFolder()), install.path() + "\\users");
  // A 300-character title keeps its first 259 characters.
  EXPECT_EQ(std::string(settings.GetCommonTitle()), longTitle.substr(0, 259));
  EXPECT_EQ(std::string(settings.GetUserTitle()), "\x8C\xC2\x90\x6C");
  EXPECT_EQ(std::string(settings.GetMailToForm()), "%fullname% <%mailaddress%>");
  EXPECT_EQ(std::string(settings.GetBookDisplayStyle()), "[%s]%s");
  EXPECT_EQ(std::string(settings.GetDefaultUserLevel()), "_level07");
  // Reading names the working folder and leaves it to whoever writes there.
  EXPECT_EQ(std::string(settings.GetWorkingFolder()), install.path() + "\\work");
  EXPECT_FALSE(fs::exists(install.Join("work")));
}

// A known level is kept as written even when its case differs from the key. An unknown level gives
// the default _level07, and so does any level once MaxUserLevel=0 leaves no known keys. Without
// UserLevel, DefaultUserLevel decides.
TEST(BookSettingsTest, AUserTakesAKnownLevelOrTheDefault) {
  const struct {
    const char* shared;
    const char* user;
    const char* level;
  } cases[] = {
      {"_level03=Staff\r\n", "UserLevel=_LEVEL03\r\n", "_LEVEL03"},
      {"_level03=Staff\r\n", "UserLevel=_level09\r\n", "_level07"},
      {"_level03=Staff\r\nDefaultUserLevel=_level03\r\n", "", "_level03"},
      {"MaxUserLevel=0\r\n", "UserLevel=_level03\r\n", "_level07"},
  };
  for (const auto& c : cases) {
    TempFolder install;
    WriteFileBytes(install.Join("qnshare.ini"), std::string("[Settings]\r\n") + c.shared);
    fs::create_directories(install.Join("users/alice"));
    WriteFileBytes(install.Join("users/alice/userinfo.ini"),
                   std::string("[Settings]\r\n_common=\r\n") + c.user);
    CSystemSettings system;
    system.Open(install.Join("qnshare.ini").c_str());
    CUserSettings user(&system);
    ASSERT_TRUE(user.OpenForUser("alice"));
    EXPECT_EQ(std::string(user.GetUserLevel()), c.level) << c.shared << c.user;
    EXPECT_EQ(std::string(user.GetCommonTitle()), "\x8B\xA4\x97\x4C");
    EXPECT_EQ(std::string(user.GetBookFolder()), install.path() + "\\users\\alice\\addrbook");
    CUserSettings missing(&system);
    EXPECT_FALSE(missing.OpenForUser("bob"));
    // A user without userinfo.ini and a name that climbs out of the users folder both fail to
    // open.
    EXPECT_FALSE(missing.OpenForUser("../users/alice"));
  }
}

}  // namespace
