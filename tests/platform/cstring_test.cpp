#include "platform/cstring.h"

#include <gtest/gtest.h>

#include "platform/collections.h"
#include "platform/cp932.h"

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
