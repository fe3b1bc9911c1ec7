// The text part: charset, conversion line by line, line ends, and the length
// of a line on the wire.
#include "mail/mime/text_part.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/mail/mime/compose_test_support.h"
#include "tests/mail/mime/filter_recorder.h"

namespace {

using composetest::ReadWithPython;
using composetest::Sjis;
using composetest::SplitCrLf;

const char kAsciiHeader[] = "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
const char kJisHeader[] = "Content-Type: text/plain; charset=iso-2022-jp\r\n\r\n";

std::string WriteBody(const CString& body) {
  codectest::FilterRecorder sink;
  WriteTextBody(body, &sink);
  return sink.Joined();
}

TEST(TextPartTest, CharsetLinesAndLineEnds) {
  struct {
    const char* name;
    std::string body, written;
  } const cases[] = {
      {"ascii", "abc", std::string(kAsciiHeader) + "abc\r\n"},
      {"escapes only on the Japanese line", "abc\r\n\x93\xFA\x96\x7B\nxyz",
       std::string(kJisHeader) + "abc\r\n\x1B$BF|K\\\x1B(B\r\nxyz\r\n"},
      {"half-width letter and mark become one letter", "\xB6\xDE",
       std::string(kJisHeader) + "\x1B$B%,\x1B(B\r\n"},
      {"CR, LF and CR LF each end a line", "a\rb\nc\r\nd",
       std::string(kAsciiHeader) + "a\r\nb\r\nc\r\nd\r\n"},
      {"dots stay single: the SMTP stream stuffs", ".\r\n..x",
       std::string(kAsciiHeader) + ".\r\n..x\r\n"},
      {"empty lines kept inside, dropped at the end", "a\r\n\r\nb\r\n\r\n\r\n\r\n",
       std::string(kAsciiHeader) + "a\r\n\r\nb\r\n"},
      {"only empty lines: no line at all", "\r\n\n\r", kAsciiHeader},
      {"invalid pair becomes the geta mark", std::string("\x82\x20x", 3),
       std::string(kJisHeader) + "\x1B$B\x22\x2E\x1B(Bx\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteBody(CString(c.body)), c.written) << c.name;
}

// Lines past 998 octets are cut at character boundaries, each piece a
// complete ISO-2022-JP line, and a reader gets the text back.
TEST(TextPartTest, LongLinesCutWithinTheLineLimit) {
  std::string mixed, japanese;
  while (mixed.size() < 3000) mixed += "日本語のテキスト、and some ASCII. ";
  while (japanese.size() < 3000) japanese += "日本語の長い行";
  const std::string ascii(3000, 'x');
  for (const std::string& utf8 : {mixed, japanese, ascii}) {
    std::string written = WriteBody(Sjis(utf8));
    std::vector<std::string> lines = SplitCrLf(written);
    ASSERT_GT(lines.size(), 4u);
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 998u);
      EXPECT_EQ(line.rfind('\x1B'), line.rfind("\x1B(B"));  // ends in ASCII
    }
    std::string message = "Mime-Version: 1.0\r\n" + written;
    std::vector<std::string> read =
        ReadWithPython(message, {"m.get_content().replace('\\r\\n', '')"});
    EXPECT_EQ(read[0], utf8);
  }
}

}  // namespace
