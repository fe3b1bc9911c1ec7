// Shift_JIS to ISO-2022-JP for outgoing text, and the widening of half-width
// katakana before it, checked against python's codecs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "mail/mime/kana_widening.h"
#include "mail/mime/sjis_to_jis.h"
#include "platform/charset_converter.h"
#include "tests/mail/mime/compose_test_support.h"

namespace {

using composetest::RunPython;

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), 0, 16));
  return bytes;
}

// Runs a python script that prints "input-hex expected-hex" lines and checks
// the conversion against each.
template <typename Convert>
void CheckAgainstPython(const std::string& script, Convert convert, size_t minimumCases) {
  std::istringstream lines(RunPython(script));
  std::string in, expected;
  size_t count = 0;
  while (lines >> in >> expected) {
    CString text(FromHex(in));
    convert(text);
    EXPECT_EQ(text.str(), FromHex(expected)) << "input " << in;
    ++count;
  }
  EXPECT_GE(count, minimumCases);
}

TEST(KanaWideningTest, MatchesUnicodeCompatibilityForms) {
  // NFKC widens each letter and joins a letter with its mark where code page
  // 932 has the joined letter; the marks alone become the spacing marks.
  const char script[] = R"(
import unicodedata
def widen(ch):
    return {'\uff9e': '\u309b', '\uff9f': '\u309c'}.get(ch) or unicodedata.normalize('NFKC', ch)
pairs = []
for b in range(0xA1, 0xE0):
    pairs.append((bytes([b]), widen(bytes([b]).decode('cp932')).encode('cp932')))
for b in range(0xA6, 0xDE):
    for mark in (0xDE, 0xDF):
        source = bytes([b, mark])
        text = source.decode('cp932')
        joined = unicodedata.normalize('NFKC', text)
        try:
            expected = joined.encode('cp932') if len(joined) == 1 else None
        except UnicodeEncodeError:
            expected = None
        if expected is None:
            expected = (widen(text[0]) + widen(text[1])).encode('cp932')
        pairs.append((source, expected))
print('\n'.join(a.hex() + ' ' + b.hex() for a, b in pairs))
)";
  CheckAgainstPython(
      script, [](CString& t) { ToFullWidthKana(t); }, 63 + 2 * 56);
}

TEST(KanaWideningTest, LeavesDoubleByteCharactersAlone) {
  // こ ends in 0xB1, which is ｱ on its own.
  CString text(
      "\x82\xB1\xB6\xDE"
      "A\xDE");
  ToFullWidthKana(text);
  EXPECT_EQ(text.str(),
            "\x82\xB1\x83\x4B"
            "A\x81\x4A");
  EXPECT_FALSE(HasHalfWidthKana("\x82\xB1", 2));
}

TEST(SjisToJisTest, MatchesPythonForEveryJisX0208Character) {
  const char script[] = R"(
lines = []
for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xF0)):
    for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
        source = bytes([lead, trail])
        try:
            text = source.decode('shift_jis')
        except UnicodeDecodeError:
            continue
        lines.append(source.hex() + ' ' + text.encode('iso2022_jp').hex())
print('\n'.join(lines))
)";
  CheckAgainstPython(
      script, [](CString& t) { SjisToJis(t); }, 6879);
}

TEST(SjisToJisTest, EscapesAndBrokenInput) {
  const std::string geta = "\x1B$B\x22\x2E\x1B(B";
  struct {
    const char* name;
    std::string in, out;
  } const cases[] = {
      {"ascii stays", "abc", "abc"},
      {"escapes around the run only",
       "abc\x93\xFA\x96\x7B"
       "def",
       "abc\x1B$BF|K\\\x1B(Bdef"},
      {"bad trail byte", std::string("\x82\x20", 2), geta},
      {"user-defined row", "\xF0\x40", geta},
      {"byte that starts nothing", "\x80", geta},
      {"byte above the lead bytes", "\xFD", geta},
      {"lead byte at the end dropped", "\x93\xFA\x82", "\x1B$BF|\x1B(B"},
      {"lone lead byte", "\x82", ""},
  };
  for (const auto& c : cases) {
    CString text(c.in);
    SjisToJis(text);
    EXPECT_EQ(text.str(), c.out) << c.name;
    EXPECT_EQ(text.str().find('\0'), std::string::npos) << c.name;
  }
}

// Text typed on phones and Macs (U+301C WAVE DASH and six more that the
// code page decodes to other twins) comes in as UTF-8, is kept in the code
// page, and leaves as ISO-2022-JP that python reads back as the same text
// (python's table reads the JIS dash as U+2015, so EM DASH goes as that).
TEST(SjisToJisTest, TypedCharactersSurviveTheRoundTrip) {
  const char script[] = R"(
for ch in '\u301c\u2016\u2212\u00a2\u00a3\u00ac\u2014':
    jis = ('\u2015' if ch == '\u2014' else ch).encode('iso2022_jp')
    print(ch.encode('utf-8').hex(), jis.hex())
)";
  CheckAgainstPython(
      script,
      [](CString& t) {
        CCharsetConverter converter;
        ASSERT_TRUE(converter.Open("UTF-8"));
        std::string sjis;
        converter.Convert(t.c_str(), size_t(t.GetLength()), sjis, Unmappable::kGeta);
        t = CString(sjis);
        SjisToJis(t);
      },
      7);
}

}  // namespace
