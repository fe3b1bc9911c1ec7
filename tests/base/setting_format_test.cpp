#include "base/setting_format.h"

#include <gtest/gtest.h>

// A setting is never a printf format: only its one placeholder is filled;
// everything else, however hostile, is written as it stands.
TEST(SettingFormatTest, OnlyTheFirstPlaceholderIsFilled) {
  const struct {
    const char* format;
    char conversion;
    const char* value;
    const char* text;
  } cases[] = {
      {"%s wrote:", 's', "Taro <t@x>", "Taro <t@x> wrote:"},
      {"%s %s %n %x %", 's', "T", "T %s %n %x %"},
      {"%-20s|%.3s|%s", 's', "T", "%-20s|%.3s|T"},
      {"100%% %s", 's', "T", "100%% T"},
      {"%%s %s", 's', "T", "%%s T"},
      {"no placeholder", 's', "T", "no placeholder"},
      {"Re[%d]: ", 'd', "12", "Re[12]: "},
      {"%s", 's', "%s%n%d", "%s%n%d"},  // a value is not scanned again
      {"", 's', "T", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FillSettingFormat(c.format, c.conversion, c.value), c.text) << c.format;
  }
  EXPECT_EQ(FillSettingNumber("Re[%d]%d: %s", 2147483647LL), "Re[2147483647]%d: %s");
  EXPECT_EQ(FillSettingFormat(nullptr, 's', "T"), "");
}

// Two placeholders filled in order; the values and any further directive are
// written as they stand.
TEST(SettingFormatTest, SeveralPlaceholdersAreFilledInOrder) {
  const char* values[] = {"%s%n", "T"};
  EXPECT_EQ(FillSettingFormats("[%s]%s", 's', values, 2), "[%s%n]T");
  EXPECT_EQ(FillSettingFormats("%s/%s %s%n%%", 's', values, 2), "%s%n/T %s%n%%");
  EXPECT_EQ(FillSettingFormats("[%s]", 's', values, 2), "[%s%n]");
}
