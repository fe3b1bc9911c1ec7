// The converter to code page 932: stand-ins for characters the code page
// lacks are longer than their UTF-8, and the text after them must still
// land whole.
#include "platform/charset_converter.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/cp932.h"

namespace {

std::string Repeat(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, not in code page 932
const std::string kKana = "\xE3\x81\x82";       // U+3042, 0x82A0

TEST(CharsetConverterTest, StandInsLongerThanTheirInputKeepTheRestWhole) {
  const struct {
    const char* name;
    std::string before;  // already in out
    std::string in;
    Unmappable how;
    std::string out;
  } cases[] = {
      {"references, then ASCII", "", Repeat(kEmoji, 4) + Repeat("a", 40), Unmappable::kCharRef,
       Repeat("&#x1F600;", 4) + Repeat("a", 40)},
      {"marked references, then kana and ASCII", "", Repeat(kEmoji, 30) + kKana + Repeat("b", 100),
       Unmappable::kMarkedCharRef,
       Repeat("\x7F\x1B"
              "1F600;",
              30) +
           "\x82\xA0" + Repeat("b", 100)},
      {"appended to earlier text", "pre", Repeat(kEmoji, 3) + Repeat("x", 30), Unmappable::kCharRef,
       "pre" + Repeat("&#x1F600;", 3) + Repeat("x", 30)},
      {"geta marks are no longer than their input", "", Repeat(kEmoji, 5) + "z", Unmappable::kGeta,
       Repeat("\x81\xAC", 5) + "z"},
  };
  for (const auto& c : cases) {
    CCharsetConverter converter;
    ASSERT_TRUE(converter.Open("UTF-8"));
    std::string out = c.before;
    converter.Convert(c.in.data(), c.in.size(), out, c.how);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// UTF-8 of one code point below 0x10000.
std::string Utf8(char16_t u) {
  std::string out;
  cp932::AppendUtf8(out, u);
  return out;
}

// Through iconv rather than the UTF-8 fast path.
std::string Utf16Be(char16_t u) {
  return std::string{char(u >> 8), char(u & 0xFF)};
}

std::string Convert(const char* charset, const std::string& in, Unmappable how) {
  CCharsetConverter converter;
  EXPECT_TRUE(converter.Open(charset)) << charset;
  std::string out;
  converter.Convert(in.data(), in.size(), out, how);
  return out;
}

// What phones and Macs type for seven JIS X 0208 characters has no exact
// twin in the code page: each takes its JIS character on every road into
// the code page, and nothing else gains a best fit.
TEST(CharsetConverterTest, TypedTwinsOfJisCharactersTakeTheirCodePageCharacter) {
  const struct {
    char16_t unit;
    std::string bytes;  // "" when it must stay unmappable
  } cases[] = {
      {0x301C, "\x81\x60"},  // WAVE DASH
      {0x2016, "\x81\x61"},  // DOUBLE VERTICAL LINE
      {0x2212, "\x81\x7C"},  // MINUS SIGN
      {0x00A2, "\x81\x91"},  // CENT SIGN
      {0x00A3, "\x81\x92"},  // POUND SIGN
      {0x00AC, "\x81\xCA"},  // NOT SIGN
      {0x2014, "\x81\x5C"},  // EM DASH
      // The code page's own decoded forms keep their bytes.
      {0xFF5E, "\x81\x60"},
      {0x2015, "\x81\x5C"},
      // No best fit: these never become '\', '/' or '~'.
      {0x00A5, ""},
      {0x203E, ""},
      {0x2215, ""},
      {0x2216, ""},
  };
  for (const auto& c : cases) {
    const std::string geta = c.bytes.empty() ? "\x81\xAC" : c.bytes;
    char ref[16];
    snprintf(ref, sizeof(ref), "&#x%X;", unsigned(c.unit));
    const std::string html = c.bytes.empty() ? ref : c.bytes;
    const std::string question = c.bytes.empty() ? "?" : c.bytes;
    EXPECT_EQ(Convert("UTF-8", Utf8(c.unit) + "a", Unmappable::kGeta), geta + "a") << c.unit;
    EXPECT_EQ(Convert("UTF-8", Utf8(c.unit), Unmappable::kCharRef), html) << c.unit;
    EXPECT_EQ(Convert("UTF-16BE", Utf16Be(c.unit), Unmappable::kGeta), geta) << c.unit;
    EXPECT_EQ(cp932::FromUtf8(Utf8(c.unit)), question) << c.unit;
    EXPECT_EQ(cp932::FromUnit(c.unit), question) << c.unit;
  }
  // Decoding is the C library's table as it was: names written to disk from
  // the code page read back as the same bytes.
  EXPECT_EQ(cp932::ToUtf16("\x81\x60\x81\x5C"), u"\xFF5E\x2015");
}

}  // namespace
