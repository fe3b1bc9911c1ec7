// RFC 2047 header values to Shift_JIS.
#include "mail/mime/header_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string A = "\x82\xA0";  // hiragana a
const std::string I = "\x82\xA2";  // hiragana i
const std::string Geta = "\x81\xAC";
// A single ISO-2022-JP B word that decodes to A, as the "B word" case shows; many later cases are
// built around it.
const std::string WordA = "=?ISO-2022-JP?B?GyRCJCIbKEI=?=";

std::string Decode(const std::string& value) {
  // The result starts out non-empty, so each case also shows that DecodeMimeHeader replaces the
  // output instead of appending to it. The "empty" case expects an empty string.
  CString result("left over");
  DecodeMimeHeader(CString(value), result);
  return result.str();
}

TEST(DecodeMimeHeaderTest, Cases) {
  struct {
    const char* name;
    std::string value;
    std::string expected;
  } const cases[] = {
      {"B word", WordA, A},
      {"prefix in lower case", "=?iso-2022-jp?b?GyRCJCIbKEI=?=", A},
      {"text around a word kept", "Re: " + WordA + " x", "Re: " + A + " x"},
      {"blank between whole words kept", WordA + " " + WordA, A + " " + A},
      {"split mid-character, blank between",
       "=?ISO-2022-JP?B?GyRCJCIk?= =?ISO-2022-JP?B?JBsoQg==?=", A + I},
      {"split mid-character, fold between",
       "=?ISO-2022-JP?B?GyRCJA==?=\t=?ISO-2022-JP?B?IhsoQg==?=", A},
      {"split mid-character, adjacent",
       "=?ISO-2022-JP?B?GyRCJCIk?==?ISO-2022-JP?B?JBsoQg==?=", A + I},
      {"Q word, '_' is a blank", "=?ISO-2022-JP?Q?a_b?=", "a b"},
      {"Q word with JIS", "=?ISO-2022-JP?Q?=1B$B$\"=1B(B?=", A},
      {"other charset beside ours, blank between dropped", "=?UTF-8?B?w6k=?= " + WordA, Geta + A},
      {"15 characters left: kept", "x =?ISO-2022-JP?B", "x =?ISO-2022-JP?B"},
      {"unknown encoding letter: word kept", "=?ISO-2022-JP?X?abc?= y", "=?ISO-2022-JP?X?abc?= y"},
      {"no closing ?=: runs to the end", "=?ISO-2022-JP?B?GyRCJCIbKEI=", A},
      {"CR, LF and NUL become blanks", "=?ISO-2022-JP?B?YQ0KYgBj?=", "a  b c"},
      {"CR LF from a Q word", "=?ISO-2022-JP?Q?x=0D=0Ay?=", "x  y"},
      {"raw JIS converted", "\x1B$B$\"\x1B(B!", A + "!"},
      {"raw Shift_JIS unchanged", "\x88\x9F" + A, "\x88\x9F" + A},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.value), c.expected) << c.name;
}

// Words in the charsets iconv knows; what code page 932 cannot hold becomes
// the geta mark, as header values reach pages and files alike.
TEST(DecodeMimeHeaderTest, OtherCharsets) {
  // Here a word is left exactly as written when its charset is unknown, its encoding letter is
  // unknown or it has no closing ?=. This differs from ISO-2022-JP, where an unclosed word runs to
  // the end.
  struct {
    const char* name;
    std::string value;
    std::string expected;
  } const cases[] = {
      {"UTF-8 B", "=?UTF-8?B?44GC?=", A},
      {"UTF-8 Q, lower case", "=?utf-8?q?=E3=81=82_x?=", A + " x"},
      {"UTF-8 with a language", "=?UTF-8*ja?B?44GC?=", A},
      {"UTF-8 words split, blank between", "=?UTF-8?B?44GC?= =?UTF-8?Q?=E3=81=84?=", A + I},
      {"text around kept", "Re: =?utf-8?q?caf=C3=A9?= x", "Re: caf" + Geta + " x"},
      {"UTF-8 emoji", "=?UTF-8?B?8J+YgA==?=", Geta},
      {"ISO-8859-1 Q", "=?ISO-8859-1?Q?=A7caf=E9?=",
       "\x81\x98"
       "caf" +
           Geta},
      {"ISO-8859-1 B", "=?iso-8859-1?b?p+k=?=", "\x81\x98" + Geta},
      {"unknown charset kept", "=?x-no-such?B?44GC?=", "=?x-no-such?B?44GC?="},
      {"no closing ?=: kept", "=?UTF-8?B?44GC", "=?UTF-8?B?44GC"},
      {"unknown encoding letter: kept", "=?UTF-8?X?44GC?=", "=?UTF-8?X?44GC?="},
      {"CR LF become blanks", "=?UTF-8?Q?a=0D=0Ab?=", "a  b"},
      {"escape bytes cannot start JIS", "=?UTF-8?Q?=1B$B$\"=1B(B?=", " $B$\" (B"},
      {"malformed UTF-8", "=?UTF-8?Q?a=FF?=", "a" + Geta},
  };
  // In the "escape bytes cannot start JIS" row, each decoded ESC becomes a blank, so the UTF-8
  // word shows its JIS sequence as plain text.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.value), c.expected) << c.name;
}

// The same decode with Unmappable::kMarkedCharRef. Characters outside code page 932 become a
// marked reference instead of the geta mark. The result starts empty here.
std::string DecodeMarked(const std::string& value) {
  CString result;
  DecodeMimeHeader(CString(value), result, Unmappable::kMarkedCharRef);
  return result.str();
}

// Builds the expected reference: kCharRefMark, the code point in hex, then ';'. For example,
// Mark("E9") stands for e acute in the rows below.
std::string Mark(const char* hex) {
  return std::string(kCharRefMark) + hex + ";";
}

// For a page, what code page 932 lacks becomes a marked reference; nothing
// else changes, and no mark comes from the sender's own bytes.
TEST(DecodeMimeHeaderTest, MarkedReferencesForPages) {
  struct {
    const char* name;
    std::string value;
    std::string expected;
    bool asGeta;  // the geta decode gives the same
  } const cases[] = {
      {"UTF-8 B", "=?UTF-8?B?Q2Fmw6kg8J+MuA==?=", "Caf" + Mark("E9") + " " + Mark("1F338"), false},
      {"UTF-8 Q around text", "Re: =?utf-8?q?caf=C3=A9_=F0=9F=8C=B8?= x",
       "Re: caf" + Mark("E9") + " " + Mark("1F338") + " x", false},
      {"ISO-8859-1 Q", "=?ISO-8859-1?Q?Caf=E9?=", "Caf" + Mark("E9"), false},
      {"a real geta mark stays", "=?UTF-8?B?44CT?=", Geta, true},
      {"malformed UTF-8 stays geta", "=?UTF-8?Q?a=FF?=", "a" + Geta, true},
      {"references as text stay text", "&#x41; <b>=?UTF-8?Q?&#x42;?=", "&#x41; <b>&#x42;", true},
      {"ISO-2022-JP", "Re: " + WordA + " x", "Re: " + A + " x", true},
      {"raw JIS and Shift_JIS", "\x1B$B$\"\x1B(B\x88\x9F", A + "\x88\x9F", true},
      {"EUC-JP and Shift_JIS words", "=?EUC-JP?B?pKI=?= =?Shift_JIS?B?gqA=?=", A + A, true},
      {"a mark in a word is blanked", "=?UTF-8?Q?=7F=1BE9;?=", "  E9;", false},
      {"a raw mark is blanked",
       "\x7F\x1B"
       "E9;",
       " \x1B"
       "E9;",
       false},
      {"a mark in a JIS word is blanked", "=?ISO-2022-JP?Q?=7F=1BE9;?=",
       " \x1B"
       "E9;",
       false},
  };
  // Rows with asGeta set also run through the geta decode, so both modes must agree on them. All
  // other rows are checked in the marked mode only.
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeMarked(c.value), c.expected) << c.name;
    if (c.asGeta) EXPECT_EQ(Decode(c.value), c.expected) << c.name;
  }
}

// FindEncodedWord gives the offset of the first "=?ISO-2022-JP?" prefix in any letter case, or -1.
// In this text it skips "=?x" at 0 and the UTF-8 word at 4, and finds the match at 18.
TEST(FindEncodedWordTest, OnlyOurCharsetAnyCase) {
  const std::string text = "=?x =?UTF-8?B?x?= =?Iso-2022-Jp?B?";
  EXPECT_EQ(FindEncodedWord(text.data(), int(text.size())), 18);
  EXPECT_EQ(FindEncodedWord(text.data(), int(text.size()), 19), -1);
  // The whole text is 34 bytes. At 31 bytes it stops after "=?Iso-2022-Jp", before the '?' that
  // completes the prefix.
  EXPECT_EQ(FindEncodedWord(text.data(), 31), -1);  // the prefix cut short
}

}  // namespace
