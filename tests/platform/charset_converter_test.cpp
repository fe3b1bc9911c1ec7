// The converter to code page 932: stand-ins for characters the code page
// lacks are longer than their UTF-8, and the text after them must still
// land whole.
#include "platform/charset_converter.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
