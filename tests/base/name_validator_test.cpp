#include "base/name_validator.h"

#include <gtest/gtest.h>

namespace {

TEST(NameValidatorTest, UserAndLevelNamesAreOneFolderName) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"taro", true},
      {"_system", true},
      {"a.b", true},
      {"...", true},
      {"\x95\x5c", true},                  // 表: its trail byte is 0x5C
      {"\x83\x5c\x83\x74\x83\x67", true},  // ソフト
      {"", false},
      {".", false},
      {"..", false},
      {"a\\b", false},
      {"a/b", false},
      {"c:", false},
      {"a\rb", false},
      {"a\nb", false},
      {"a\tb", false},
      {"\x7f", false},
      {"\x95", false},        // a lead byte without its trail
      {"\x95/", false},       // '/' is no trail byte
      {"\x81\x1f", false},    // nor is a control byte
      {"\x95\x5c\\", false},  // a real backslash after 表
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidName(c.name, NameKind::kUser), c.valid) << c.name;
    EXPECT_EQ(IsValidName(c.name, NameKind::kLevel), c.valid) << c.name;
  }
  EXPECT_FALSE(IsValidName(nullptr, NameKind::kUser));
}

// The users folder also holds the shared and level address books: no user
// may take one of their folders, in any letter case.
TEST(NameValidatorTest, UserNamesLeaveTheBookFoldersAlone) {
  const struct {
    const char* name;
    bool user;
  } cases[] = {
      {"_common", false},  {"_COMMON", false}, {"_level00", false}, {"_Level07", false},
      {"_LEVEL99", false}, {"_common2", true}, {"_level1", true},   {"_level100", true},
      {"_level0a", true},  {"level07", true},  {"_commo", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidName(c.name, NameKind::kUser), c.user) << c.name;
    EXPECT_TRUE(IsValidName(c.name, NameKind::kLevel)) << c.name;
  }
}

}  // namespace
