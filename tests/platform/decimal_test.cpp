/*
 * Tests of the decimal readers. ToInt32 and ToInt64 skip leading white space, take one sign, stop
 * at the first non-digit and clamp to their type's range. Parse applies a Rules value giving
 * bounds and whether to saturate, and DigitsOnly builds rules that refuse anything but digits.
 */
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case checks both widths at once: "2147483648" overflows 32 bits, so ToInt32 gives INT32_MAX
// while ToInt64 keeps the exact value. Text with no leading digits, including a sign followed by a
// space, reads as 0.
TEST(DecimalTest, LibraryStyleReadsSaturate) {
  const struct {
    const char* text;
    int32_t int32;
    int64_t int64;
  } cases[] = {
      {"42", 42, 42},
      {"  \t-17xyz", -17, -17},
      {"+8", 8, 8},
      {"", 0, 0},
      {"abc", 0, 0},
      {"- 5", 0, 0},
      {"2147483648", INT32_MAX, 2147483648LL},
      {"-2147483649", INT32_MIN, -2147483649LL},
      {"99999999999999999999999", INT32_MAX, INT64_MAX},
      {"-9223372036854775808", INT32_MIN, INT64_MIN},
      {"-99999999999999999999999", INT32_MIN, INT64_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimal::ToInt32(c.text), c.int32) << c.text;
    EXPECT_EQ(decimal::ToInt64(c.text), c.int64) << c.text;
  }
  EXPECT_EQ(decimal::ToInt32(nullptr), 0);
}

// A protocol or file number: digits only, in range, or nothing.
TEST(DecimalTest, StrictRulesRefuseWhatTheyDoNotAllow) {
  const decimal::Rules strict = decimal::DigitsOnly(0, INT32_MAX);
  const struct {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", true, 0},           {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0}, {" 1", false, 0},
      {"+1", false, 0},         {"-1", false, 0},
      {"1 ", false, 0},         {"12a", false, 0},
      {"", false, 0},           {"00012", true, 12},
  };
  for (const auto& c : cases) {
    int64_t value = -99;
    EXPECT_EQ(decimal::Parse(c.text, strict, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(DecimalTest, EndPointsPastTheDigits) {
  decimal::Rules rules;
  rules.min = 10;
  rules.max = 20;
  const char* text = "  35:rest";
  const char* end = nullptr;
  int64_t value = 0;
  // Leading spaces are skipped, and end is left on the first byte after the digits, so the caller
  // can go on from ":rest".
  ASSERT_TRUE(decimal::Parse(text, rules, &value, &end));
  EXPECT_EQ(value, 20);  // saturated at the bound
  EXPECT_EQ(std::string(end), ":rest");
  ASSERT_TRUE(decimal::Parse("-3", rules, &value));
  EXPECT_EQ(value, 10);
  // With saturate cleared, an out-of-range value makes Parse fail instead of clamping.
  rules.saturate = false;
  EXPECT_FALSE(decimal::Parse("35", rules, &value));
}

}  // namespace
