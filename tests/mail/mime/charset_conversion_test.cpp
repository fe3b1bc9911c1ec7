// ISO-2022-JP and EUC-JP to Shift_JIS, case by case and against glibc iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <sstream>
#include <string>

#include "mail/mime/charset_euc.h"
#include "mail/mime/charset_filters.h"
#include "mail/mime/charset_jis.h"
#include "platform/cp932.h"
#include "tests/mail/mime/filter_recorder.h"

namespace {

// One conversion case: its label for failure output, the input bytes and the Shift_JIS expected.
struct Case {
  const char* name;
  std::string in;
  std::string out;
};

// JisToSjis converts in place, so the input is copied first.
std::string Jis(const std::string& in) {
  std::string s = in;
  JisToSjis(s);
  return s;
}

// Same as Jis but through EucToSjis.
std::string Euc(const std::string& in) {
  std::string s = in;
  EucToSjis(s);
  return s;
}

const std::string A = "\x82\xA0";  // hiragana a in Shift_JIS
// The Shift_JIS bytes that the JIS pair "0!" and the EUC pair B0 A1 both become in these cases.
const std::string KanjiA = "\x88\x9F";

// Rules the rows pin down. An odd byte left in two-byte mode leaves the whole text unchanged. An
// invalid pair ends the output where it stands, so "\x1B$B0 0!..." gives "". An unknown escape is
// kept as text and ends two-byte mode.
TEST(JisToSjisTest, Cases) {
  const Case cases[] = {
      {"ESC $ B then back to ASCII", "\x1B$B0!\x1B(B", KanjiA},
      {"ESC $ @ (old JIS)", "\x1B$@0!\x1B(B", KanjiA},
      {"ESC $ ( B", "\x1B$(B0!\x1B(B", KanjiA},
      {"ESC & @ ESC $ B", "\x1B&@\x1B$B0!\x1B(B", KanjiA},
      {"text around, ESC ( J roman", "ab\x1B$B$\"\x1B(Jc\\d", "ab" + A + "c\\d"},
      {"ESC ( H", "\x1B$B$\"\x1B(Hx", A + "x"},
      {"ESC ( I kana", "\x1B(I1\x1B(B", "\xB1"},
      {"SO/SI kana",
       std::string("\x0E"
                   "1\x0F"
                   "a"),
       "\xB1"
       "a"},
      {"kana straight into kanji", "\x1B(I1\x1B$B0!", "\xB1" + KanjiA},
      {"odd byte in two-byte mode: unchanged", "\x1B$B0!0", "\x1B$B0!0"},
      {"ESC taken as second half: invalid pair", "a\x1B$B0\x1B(B", "a"},
      {"unknown escape kept", "\x1B(Zab", "\x1B(Zab"},
      {"unknown escape leaves two-byte mode", "\x1B$B0!\x1B(Z0!", KanjiA + "\x1B(Z0!"},
      {"invalid pair cuts the text", "ab\x1B$B0 \x1B(Bcd", "ab"},
      {"invalid second pair of a run", "\x1B$B0!0 0!0!\x1B(B", KanjiA},
      {"invalid first pair of a run", "\x1B$B0 0!0!0!\x1B(B", ""},
      {"Shift_JIS passes", KanjiA + A + "x", KanjiA + A + "x"},
      {"last row and cell", "\x1B$Bt&\x1B(B", "\xEA\xA4"},
      {"even row, high cell", "\x1B$B$~\x1B(B", "\x82\xFC"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Jis(c.in), c.out) << c.name;
}

// ParseEscapeSequence answers the bytes an escape takes and sets the two-byte and kana flags. Each
// known sequence must be consumed whole, e.g. 6 for "ESC & @ ESC $ B".
TEST(JisToSjisTest, EscapeSequenceTable) {
  struct Esc {
    std::string bytes;
    int length;
    bool twoByte, kana;
  };
  const Esc known[] = {{"\x1B$@", 3, true, false},  {"\x1B$B", 3, true, false},
                       {"\x1B$(B", 4, true, false}, {"\x1B&@\x1B$B", 6, true, false},
                       {"\x1B(J", 3, false, false}, {"\x1B(B", 3, false, false},
                       {"\x1B(H", 3, false, false}, {"\x1B(I", 3, false, true}};
  for (const Esc& e : known) {
    // The flags start as the opposite of the expected values, so each one proves the parser set
    // it.
    bool twoByte = !e.twoByte, kana = !e.kana;
    const char* p = e.bytes.data();
    EXPECT_EQ(ParseEscapeSequence(p, p + e.bytes.size(), twoByte, kana), e.length);
    EXPECT_EQ(twoByte, e.twoByte);
    EXPECT_EQ(kana, e.kana);
  }
  // Unknown, or cut short by the end of the text: 0 and the flags untouched.
  for (std::string s : {"\x1B(Z", "\x1B$", "\x1B&@\x1B$"}) {
    // Both flags start true; a result of 0 must leave them that way.
    bool twoByte = true, kana = true;
    EXPECT_EQ(ParseEscapeSequence(s.data(), s.data() + s.size(), twoByte, kana), 0) << s;
    EXPECT_TRUE(twoByte && kana);
  }
}

// EUC-JP cases. An SS2 byte followed by something that isn't kana is kept. A lead byte waits
// across a JIS escape for its second byte. A dangling lead leaves the text unchanged.
TEST(EucToSjisTest, Cases) {
  const Case cases[] = {
      {"pair", "\xB0\xA1", KanjiA},
      {"text around",
       "a\xA4\xA2"
       "b",
       "a" + A + "b"},
      {"SS2 kana", "\x8E\xB1\x8E\xDF", "\xB1\xDF"},
      {"SS2 without kana kept",
       "\x8E"
       "A",
       "\x8E"
       "A"},
      {"JIS escapes too", "\x1B$B0!\x1B(B\xB0\xA1", KanjiA + KanjiA},
      {"lead waits across an escape", "\xB0\x1B(B\xA1", KanjiA},
      {"dangling lead: unchanged", "ab\xB0", "ab\xB0"},
      {"JIS X 0212 without a code page 932 form", "\x8F\xB0\xA1x",
       "\x81\xAC"
       "x"},
      {"plain ASCII", "abc", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Euc(c.in), c.out) << c.name;
}

// A three-byte JIS X 0212 sequence that code page 932 can show must become one two-byte Shift_JIS
// character that reads back as that exact UTF-16 unit.
TEST(EucToSjisTest, JisX0212KanjiOfCodePage932KeepTheirCharacter) {
  // U+4E28 and U+7994 are JIS X 0212 kanji that code page 932 has (IBM extensions).
  struct {
    std::string euc;
    char16_t unit;
  } const cases[] = {{"\x8F\xB0\xA9", u'\u4E28'}, {"\x8F\xD0\xE5", u'\u7994'}};
  for (const auto& c : cases) {
    std::string sjis = Euc(c.euc);
    // ASSERT stops this case before ToUtf16 sees a result of the wrong length.
    ASSERT_EQ(sjis.size(), 2u);
    EXPECT_EQ(cp932::ToUtf16(sjis), std::u16string(1, c.unit));
  }
}

// glibc iconv as the reference converter.
bool Iconv(const char* to, const char* from, const std::string& in, std::string& out) {
  // An iconv_open failure, such as an unknown charset name, makes the caller skip or fail instead
  // of comparing.
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  // Four output bytes per input byte plus 16 leave room for any of these conversions, since iconv
  // writes only into this buffer.
  out.assign(in.size() * 4 + 16, '\0');
  char* ip = const_cast<char*>(in.data());
  char* op = &out[0];
  size_t il = in.size(), ol = out.size();
  bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) &&
            iconv(cd, nullptr, nullptr, &op, &ol) != size_t(-1);
  // ol holds the unused room, so this keeps only the bytes written: a 100-byte buffer with 30 left
  // keeps 70.
  out.resize(out.size() - ol);
  iconv_close(cd);
  return ok;
}

std::string ReadSample(const std::string& name) {
  // A missing file gives an empty string, which the caller's ASSERT_FALSE reports.
  std::ifstream in("/usr/lib/python3.11/test/cjkencodings/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Python's CJK codec test texts (package libpython3.11-testsuite).
TEST(CharsetCrossCheckTest, SampleTextsMatchIconv) {
  struct {
    const char* file;
    const char* charset;
    std::string (*convert)(const std::string&);
  } const samples[] = {
      {"iso2022_jp.txt", "ISO-2022-JP", Jis},
      {"euc_jp.txt", "EUC-JP", Euc},
      {"shift_jis.txt", "CP932", Jis},
  };
  // Each sample must match iconv's CP932 output both whole and line by line. The Shift_JIS sample
  // goes through Jis because Shift_JIS text must pass it unchanged.
  for (const auto& s : samples) {
    std::string text = ReadSample(s.file);
    ASSERT_FALSE(text.empty()) << s.file;
    std::string expected;
    ASSERT_TRUE(Iconv("CP932", s.charset, text, expected)) << s.file;
    EXPECT_EQ(s.convert(text), expected) << s.file << " whole";
    // Line by line, as the output filters convert.
    std::istringstream lines(text);
    std::string line, joined;
    while (std::getline(lines, line)) joined += s.convert(line) + "\n";
    EXPECT_EQ(joined, expected) << s.file << " by line";
  }
}

// Builds one ISO-2022-JP text of every row and cell iconv accepts, plus the same characters in
// EUC-JP by setting the high bit of both bytes ("0!" becomes B0 A1). Both must convert to iconv's
// output.
TEST(CharsetCrossCheckTest, EveryJisX0208CharacterMatchesIconv) {
  std::string jis = "\x1B$B", euc;
  for (int r = 0x21; r <= 0x7E; ++r) {
    for (int c = 0x21; c <= 0x7E; ++c) {
      std::string one = {char(r), char(c)};
      std::string sjis;
      // Only the characters glibc knows: unassigned cells have no reference.
      if (!Iconv("CP932", "ISO-2022-JP", "\x1B$B" + one + "\x1B(B", sjis)) continue;
      jis += one;
      euc += char(r | 0x80);
      euc += char(c | 0x80);
    }
  }
  jis += "\x1B(B";
  std::string expected;
  ASSERT_TRUE(Iconv("CP932", "ISO-2022-JP", jis, expected));
  EXPECT_EQ(Jis(jis), expected);
  EXPECT_EQ(Euc(euc), expected);
}

// Converted text and single characters pass to the sink, while WriteBytes output is dropped. The
// sink records each call as its kind letter with the bytes.
TEST(CharsetFilterTest, EachTextConvertedAndPassedOn) {
  codectest::FilterRecorder sink;
  {
    CJisToSjisFilter jis(&sink);
    jis.WriteText("\x1B$B0!\x1B(B");
    jis.WriteText("plain");
    jis.WriteText("\x1B$B0");  // half a character: passed on unconverted
    jis.WriteBytes("xx", 2);   // dropped
    jis.WriteChar('c');        // passed
  }
  {
    CEucToSjisFilter euc(&sink);
    euc.WriteText("\xB0\xA1");
    euc.WriteBytes("xx", 2);
  }
  const std::vector<codectest::Call> expected = {
      {'T', KanjiA}, {'T', "plain"}, {'T', "\x1B$B0"}, {'C', "c"}, {'T', KanjiA}};
  EXPECT_EQ(sink.calls, expected);
}

}  // namespace
