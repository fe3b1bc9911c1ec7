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

// The charset is chosen from the content: us-ascii while every line is ASCII, iso-2022-jp once any
// line needs Japanese.
const char kAsciiHeader[] = "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
const char kJisHeader[] = "Content-Type: text/plain; charset=iso-2022-jp\r\n\r\n";

// WriteTextBody writes both header and body into the recorder, and Joined concatenates every call.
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
  // Every form of line end becomes CR LF. The escape back to ASCII comes before each line end, so
  // the next line starts in ASCII. Trailing empty lines are dropped, and dots are not stuffed
  // here.
  for (const auto& c : cases) EXPECT_EQ(WriteBody(CString(c.body)), c.written) << c.name;
}

// The decoded bytes of a quoted-printable line and whether it ends in a
// soft line break.
std::string DecodeQuoted(std::string line, bool* soft) {
  *soft = !line.empty() && line.back() == '=';
  if (*soft) line.pop_back();
  std::string bytes;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '=' && i + 2 < line.size()) {
      bytes += char(std::stoi(line.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += line[i];
    }
  }
  return bytes;
}

// A body with a line past SMTP's 998 octets keeps every line as written: the
// part goes out in quoted-printable, its lines within 76 characters, and no
// soft line break parts an escape sequence or a two-byte character.
TEST(TextPartTest, LongLinesGoOutWholeInQuotedPrintable) {
  std::string mixed, japanese;
  while (mixed.size() < 3000) mixed += "日本語のテキスト、and some ASCII. ";
  while (japanese.size() < 3000) japanese += "日本語の長い行";
  const std::string ascii = "https://example.com/" + std::string(3000, 'x');
  // Each long line is 3000 bytes or more of UTF-8, well past 998, once mixed, once all Japanese
  // and once all ASCII.
  for (const std::string& utf8 : {mixed, japanese, ascii}) {
    const std::string body = "short line\r\n" + utf8 + "\r\n=end";
    const std::string written = WriteBody(Sjis(body));
    const size_t blank = written.find("\r\n\r\n");
    ASSERT_NE(blank, std::string::npos);
    EXPECT_NE(written.substr(0, blank).find("Content-Transfer-Encoding: quoted-printable"),
              std::string::npos)
        << written.substr(0, blank);
    // twoByte tracks whether the bytes since the last escape are two-byte characters. pairBytes
    // counts them and carries across lines, so an odd count at a line's end means a soft break
    // fell inside a character.
    bool twoByte = false;
    size_t pairBytes = 0;
    for (const std::string& line : SplitCrLf(written.substr(blank + 4))) {
      EXPECT_LE(line.size(), 76u);
      bool soft = false;
      const std::string bytes = DecodeQuoted(line, &soft);
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1B') {
          // The whole three-byte escape must sit on one decoded line.
          ASSERT_LE(i + 3, bytes.size()) << "an escape sequence parted: " << line;
          twoByte = bytes[i + 1] == '$';
          pairBytes = 0;
          i += 2;
        } else if (twoByte) {
          ++pairBytes;
        }
      }
      EXPECT_EQ(pairBytes % 2, 0u) << "a character parted: " << line;
    }
    const std::string message = "Mime-Version: 1.0\r\n" + written;
    // The "=end" line checks that an equals sign in the text comes back as written once the
    // message is read back with CR LF turned into LF.
    EXPECT_EQ(ReadWithPython(message, {"m.get_content().replace('\\r\\n', '\\n')"})[0],
              "short line\n" + utf8 + "\n=end\n");
  }
}

}  // namespace
