#include "platform/cstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/collections.h"
#include "platform/cp932.h"
#include "platform/sjis.h"

// "表" is 0x95 0x5C and "ソ" is 0x83 0x5C: their trail byte is a backslash.
static const char kHyo[] = "\x95\x5c";
static const char kSo[] = "\x83\x5c";

TEST(CStringTest, SearchesStepOverTrailBytes) {
  CString s = CString("a") + kHyo + "\\b" + kSo;
  EXPECT_EQ(s.Find('\\'), 3);
  EXPECT_EQ(s.ReverseFind('\\'), 3);
  EXPECT_EQ(s.Find("\\b"), 3);
  EXPECT_EQ(CString(kHyo).Find('\\'), -1);
  EXPECT_EQ(CString(kSo).FindOneOf("\\/:"), -1);
  CString t = s;
  EXPECT_EQ(t.Replace('\\', '/'), 1);
  EXPECT_EQ(t, CString("a") + kHyo + "/b" + kSo);
}

// A byte found inside the text is one only where a character starts, however
// many lead-range bytes (which may also be trail bytes) come before it.
TEST(CStringTest, FindsACharacterOnlyWhereOneStarts) {
  struct Case {
    const char* text;
    int start, found;
  } cases[] = {
      {"\x81<<", 0, 2},              // the first '<' is a trail byte
      {"\x81\x81<", 0, 2},           // a whole character, then '<'
      {"\x81\x81\x81<<", 0, 4},      // the run is odd: its last takes '<'
      {"a\x95\x5c\x83\\\\<", 0, 6},  // backslash trail bytes
      {"<\x81<", 1, -1},             // from start on, the only '<' is a trail byte
      {"ab\x81", 0, -1},             // a lead byte at the end
      {"<a<", 1, 2},
      {"\x9f\xe0\xfc<", 0, -1},  // 9F E0 is one character, FC '<' another
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CString(c.text).Find('<', c.start), c.found) << c.text << " from " << c.start;
  }
  EXPECT_EQ(CString("a\x95\x5c\x83\\\\").Find('\\'), 5);
  // Every text of up to seven bytes of an alphabet with lead, trail and sought bytes.
  const char alphabet[] = {'<', '\x81', '\x40', 'a', '\xe0'};
  for (int length = 0; length <= 7; ++length) {
    int combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= 5;
    for (int n = 0; n < combinations; ++n) {
      std::string text;
      for (int i = 0, rest = n; i < length; ++i, rest /= 5) text += alphabet[rest % 5];
      std::vector<int> starts;  // where characters start, by walking them
      for (size_t i = 0; i < text.size(); i += sjis::CharLength(text.data(), i, text.size())) {
        starts.push_back(int(i));
      }
      for (int from = 0; from <= length; ++from) {
        int expected = -1;
        for (int i : starts) {
          if (i >= from && text[size_t(i)] == '<') {
            expected = i;
            break;
          }
        }
        ASSERT_EQ(CString(text).Find('<', from), expected) << text << " from " << from;
      }
    }
  }
}

TEST(CStringTest, CaseFoldingLeavesTrailBytes) {
  // 0x82 0x61 is a full-width letter whose trail byte is 'a'.
  CString s("ab\x82\x61z");
  s.MakeUpper();
  EXPECT_EQ(s, "AB\x82\x61Z");
  EXPECT_NE(CString("\x82\x61").CompareNoCase("\x82\x41"), 0);
  EXPECT_EQ(CString("Login").CompareNoCase("LOGIN"), 0);
}

TEST(CStringTest, SlicesAndTrim) {
  CString s("  hello world \t");
  s.Trim();
  EXPECT_EQ(s, "hello world");
  EXPECT_EQ(s.Left(5), "hello");
  EXPECT_EQ(s.Mid(6), "world");
  EXPECT_EQ(s.Mid(6, 2), "wo");
  EXPECT_EQ(s.Right(3), "rld");
  EXPECT_EQ(s.Mid(50), "");
  CString f;
  f.Format("%s%d", "MailboxTitle", 3);
  EXPECT_EQ(f, "MailboxTitle3");
}

TEST(Cp932Test, EncodesOnlyRoundTripCharacters) {
  struct Case {
    char16_t unit;
    std::string bytes;
  } cases[] = {
      {u'\u3042', "\x82\xa0"},
      {u'\u8868', "\x95\x5c"},
      {u'\\', "\\"},
      {u'\u00A5', "?"},
      {u'\u2215', "?"},
      {0xD800, "?"},
      {0, ""},
      {u'\u2170', "\xfa\x40"},  // IBM row, not the NEC copy
  };
  for (const Case& c : cases) EXPECT_EQ(cp932::FromUnit(c.unit), c.bytes) << int(c.unit);
  EXPECT_EQ(cp932::ToUtf8("\x95\x5c\x83\x5c"), "表ソ");
  EXPECT_EQ(cp932::FromUtf8("表ソ"), "\x95\x5c\x83\x5c");
}
