// The transfer decoders against Debian's own encoders and decoders (coreutils
// base64, sharutils uuencode, macutils binhex), and their edge cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mail/mime/base64_decoder.h"
#include "mail/mime/binhex_decoder.h"
#include "mail/mime/ostream_filter.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/qp_decoder.h"
#include "mail/mime/uu_decoder.h"
#include "mail/mime/xx_decoder.h"
#include "tests/mail/mime/filter_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;
using codectest::Call;
using codectest::FilterRecorder;

// A fixed seed gives the same bytes on every run; char(gen()) keeps the low 8 bits of each draw.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen());
  return s;
}

// A body as the parser hands it over: lines without their ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // A CR before the LF is dropped, so CR LF and LF input give the same lines; a last line
    // without LF is still returned.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The bytes a decoder writes for the lines into a file stream behind it.
template <typename Filter>
std::string DecodeToBytes(const std::vector<std::string>& lines) {
  std::ostringstream out;
  {
    COutputFilterChain chain;
    chain.Add<COstreamFilter>(out);
    // Head is still the stream filter at this point, so the decoder writes into it and then
    // becomes the new head.
    chain.Add<Filter>(chain.Head());
    for (const std::string& line : lines) chain.Head()->WriteText(line.c_str());
    chain.Finish();
  }
  // The chain is destroyed before out is read, so any bytes written at Finish or at destruction
  // are included.
  return out.str();
}

// Runs a shell command on input bytes and answers what it wrote.
std::string Tool(const std::string& command, const std::string& input) {
  TempFolder dir;
  WriteFileBytes(dir.Join("in"), input);
  // The command reads "in" and writes its stdout to "out" inside the temporary folder; a non-zero
  // exit fails the test, but "out" is still read.
  std::string cmd = "cd " + dir.path() + " && " + command + " > out";
  EXPECT_EQ(system(cmd.c_str()), 0) << command;
  return ReadFileBytes(dir.Join("out"));
}

TEST(Base64DecoderTest, MatchesCoreutilsAtAnyLineWidth) {
  const std::string bytes = RandomBytes(10000, 1);
  // Width 3 and 61 are not multiples of 4, so groups are split across lines.
  for (const char* width : {"76", "64", "61", "3"}) {
    std::string encoded = Tool(std::string("base64 -w ") + width + " in", bytes);
    std::vector<std::string> lines = Lines(encoded);
    EXPECT_TRUE(codectest::SameBytes(DecodeToBytes<CBase64DecodeFilter>(lines), bytes)) << width;
    FilterRecorder sink;
    {
      CBase64DecodeFilter filter(&sink);
      // The same lines go in a second time through WriteString, straight into a recorder without a
      // chain.
      for (const std::string& line : lines) filter.WriteString(CString(line));
      filter.Finish();
    }
    EXPECT_TRUE(codectest::SameBytes(sink.Joined(), bytes)) << width;
  }
}

TEST(Base64DecoderTest, PiecesOfSeventyTwoCharacters) {
  FilterRecorder sink;
  CBase64DecodeFilter filter(&sink);
  filter.WriteText(std::string(76, 'Q').c_str());  // each QQQQ is 41 04 10
  filter.WriteText("QQ==");
  std::string piece;
  for (int i = 0; i < 18; ++i) piece += "A\x04\x10";
  // 76 characters make 19 groups. The decoder hands on 72 characters' worth (18 groups, 54 bytes)
  // in one call, then the 19th group's 3 bytes, and "QQ==" gives a single byte.
  EXPECT_EQ(sink.calls, std::vector<Call>({{'B', piece}, {'B', "A\x04\x10"}, {'B', "A"}}));
}

TEST(Base64DecoderTest, NoiseSkippedAndGroupsCarried) {
  struct {
    const char* name;
    std::vector<std::string> lines;
    std::string bytes;
  } const cases[] = {
      {"group split over lines", {"QUJDR", "A=="}, "ABCD"},
      {"blanks and stray characters", {" QU*JD ", "\tRA==\r"}, "ABCD"},
      {"unpadded end flushed", {"QUJDRA"}, "ABCD"},
      {"one character left: nothing", {"QUJDR"}, "ABC"},
      {"empty lines", {"", "QUJD", ""}, "ABC"},
  };
  // A lone trailing character holds only 6 bits, so "QUJDR" gives "ABC" from its first four
  // characters and nothing for the R.
  for (const auto& c : cases)
    EXPECT_EQ(DecodeToBytes<CBase64DecodeFilter>(c.lines), c.bytes) << c.name;
}

TEST(QuotedPrintableDecoderTest, LinesAndSoftBreaks) {
  FilterRecorder sink;
  CQuotedPrintableDecodeFilter filter(&sink);
  for (const char* line : {"abc=", "a=3Db", "", "=E9=", "x"}) filter.WriteText(line);
  // Each line is one 'B' call. A soft break writes its bytes with no line end, a hard line gets CR
  // LF appended, and an empty line gives CR LF alone.
  EXPECT_EQ(sink.calls,
            std::vector<Call>(
                {{'B', "abc"}, {'B', "a=b\r\n"}, {'B', "\r\n"}, {'B', "\xE9"}, {'B', "x\r\n"}}));
}

// python3's quopri encoder as the reference: decoding gives the text back with
// CR LF line ends.
TEST(QuotedPrintableDecoderTest, UndoesPythonQuopri) {
  std::string text;
  std::mt19937 gen(7);
  for (int i = 0; i < 200; ++i) {
    int n = int(gen() % 150);
    // Three draws in four give a printable ASCII character and one in four a byte from 0x80 up;
    // lines are 0 to 149 characters long.
    for (int j = 0; j < n; ++j) text += char(gen() % 4 ? 0x20 + gen() % 95 : 0x80 + gen() % 128);
    text += "\n";
  }
  std::string encoded = Tool("python3 -m quopri < in", text);
  std::string expected;
  for (const std::string& line : Lines(text)) expected += line + "\r\n";
  EXPECT_EQ(DecodeToBytes<CQuotedPrintableDecodeFilter>(Lines(encoded)), expected);
}

TEST(UudecodeTest, MatchesSharutils) {
  // 45 bytes fill one uuencoded line, so 45 and 46 test a full line and one byte past it.
  for (size_t n : {size_t(0), size_t(1), size_t(45), size_t(46), size_t(4099)}) {
    const std::string bytes = RandomBytes(n, unsigned(n) + 2);
    std::vector<std::string> lines = Lines(Tool("uuencode x.bin < in", bytes));
    EXPECT_TRUE(codectest::SameBytes(DecodeToBytes<CUudecodeFilter>(lines), bytes)) << n;
    FilterRecorder sink;
    {
      CUudecodeFilter filter(&sink);
      for (const std::string& line : lines) filter.WriteText(line.c_str());
    }
    EXPECT_TRUE(codectest::SameBytes(sink.Joined(), bytes)) << n;
    // (n + 44) / 45 counts data lines, e.g. 46 gives 2 and 0 gives 0. No Finish is called, so each
    // line is written as it arrives.
    EXPECT_EQ(sink.calls.size(), (n + 44) / 45) << n;  // one write per data line
  }
}

TEST(UudecodeTest, LinesWithoutData) {
  std::vector<std::string> lines = Lines(Tool("uuencode x.bin < in", "hello world"));
  ASSERT_EQ(lines.size(), 4u);  // begin, data, backquote, end
  // The data line grows by four characters past what its count allows; upper-case BEGIN and END
  // and a line after the backquote are added too.
  std::vector<std::string> mangled = {"BEGIN 644 y", lines[1] + "MMMM", "`", "some text", "END"};
  EXPECT_EQ(DecodeToBytes<CUudecodeFilter>(mangled), "");
  mangled[1] = lines[1];
  // With the data line restored, the other changes do not stop decoding.
  EXPECT_EQ(DecodeToBytes<CUudecodeFilter>(mangled), "hello world");
}

// xxencode differs from uuencode only in its alphabet: sharutils' output with
// each character mapped gives a true xxencoded file.
std::vector<std::string> UuToXx(const std::vector<std::string>& uu) {
  const char alphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::vector<std::string> xx;
  for (std::string line : uu) {
    if (line.compare(0, 6, "begin ") != 0 && line != "end") {
      // Lines other than begin and end are mapped through the 6-bit value uuencode stores, (c -
      // 0x20) & 63; the backquote maps to 0, as the space does.
      for (char& c : line) c = alphabet[(c - 0x20) & 63];
    }
    xx.push_back(line);
  }
  return xx;
}

TEST(XxdecodeTest, DecodesXxencodedFiles) {
  for (size_t n : {size_t(10), size_t(45), size_t(100), size_t(3000)}) {
    const std::string bytes = RandomBytes(n, unsigned(n) + 3);
    std::vector<std::string> lines = UuToXx(Lines(Tool("uuencode x.bin < in", bytes)));
    // A full 45-byte line has count character 'M', value 45, which maps to 'h'; 10 bytes give '*',
    // value 10, which maps to '8'.
    EXPECT_EQ(lines[1][0], n >= 45 ? 'h' : '8') << n;  // the count character
    EXPECT_TRUE(codectest::SameBytes(DecodeToBytes<CXxdecodeFilter>(lines), bytes)) << n;
    FilterRecorder sink;
    {
      CXxdecodeFilter filter(&sink);
      for (const std::string& line : lines) filter.WriteText(line.c_str());
    }
    EXPECT_EQ(sink.calls.size(), n) << n;  // byte by byte
    EXPECT_TRUE(codectest::SameBytes(sink.Joined(), bytes)) << n;
  }
}

// --- BinHex ---------------------------------------------------------------

const char kStartLine[] = "(This file must be converted with BinHex 4.0)";

// macutils' binhex writes its own start line; the standard one goes in its place.
std::vector<std::string> MacutilsBinHex(const std::string& options, const std::string& bytes,
                                        const std::string& startLine = kStartLine) {
  std::vector<std::string> lines = Lines(Tool("binhex " + options + " in", bytes));
  for (std::string& line : lines) {
    // The tool's own start line is found by its prefix and swapped for the given one.
    if (line.rfind("(This file must be converted", 0) == 0) line = startLine;
  }
  return lines;
}

TEST(BinHexTest, MatchesMacutils) {
  // Runs of one byte make binhex use its run-length code.
  const std::string bytes =
      std::string(40, 'A') + RandomBytes(3000, 4) + std::string(1000, '\0') + "\x90\x90\x90";
  std::vector<std::string> lines = MacutilsBinHex("-d -t BINA -c ABCD", bytes);
  std::ostringstream out;
  {
    COutputFilterChain chain;
    chain.Add<COstreamFilter>(out);
    // Add returns the decoder, so its name and type can be read after the lines.
    CBinHexDecodeFilter& filter = chain.Add<CBinHexDecodeFilter>(chain.Head());
    for (const std::string& line : lines) filter.WriteText(line.c_str());
    // The name comes from the file the tool encoded, which is "in".
    EXPECT_EQ(filter.GetName(), "in");
    EXPECT_EQ(std::string(filter.GetType()), "BINA");
    chain.Finish();
  }
  EXPECT_TRUE(codectest::SameBytes(out.str(), bytes));
  // macutils' own hexbin reads the same lines to the same data fork.
  TempFolder dir;
  std::string hqx;
  for (const std::string& line : lines) hqx += line + "\n";
  WriteFileBytes(dir.Join("x.hqx"), hqx);
  ASSERT_EQ(system(("cd " + dir.path() + " && hexbin -3 x.hqx").c_str()), 0);
  EXPECT_TRUE(codectest::SameBytes(ReadFileBytes(dir.Join("in.data")), bytes));
}

TEST(BinHexTest, TextFilesGetCrLfAndJapaneseStartLine) {
  const std::string japanese =
      "\x81i\x82\xB1\x82\xCC\x83t\x83@\x83"
      "C\x83\x8B\x82\xCD BinHex4.0 \x82\xC5\x95\xCF\x8A"
      "\xB7\x82\xB3\x82\xEA\x82\xE9\x95K\x97v\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81"
      "B\x81j";
  // The start line is checked by its byte length so the test does not depend on its text.
  ASSERT_EQ(japanese.size(), 57u);
  std::vector<std::string> lines = MacutilsBinHex("-d", "hello\rworld\r", japanese);
  lines.insert(lines.begin(), "text before the start line");
  lines.insert(lines.begin() + 2, "a line before the first ':' line");
  // Lines before the start line and between it and the first ':' line are skipped. The text file's
  // CR line ends come out as CR LF.
  EXPECT_EQ(DecodeToBytes<CBinHexDecodeFilter>(lines), "hello\r\nworld\r\n");
}

// A hand-made BinHex stream: header, data fork, resource fork, as bytes after
// the run-length stage (the caller writes runs itself).
std::string Header(const std::string& name, const char* type, uint32_t dataLength,
                   uint32_t resourceLength) {
  // The bytes written are: name length, name, a NUL, 4-byte type, 4-byte creator, two zero flag
  // bytes, the two fork lengths big-endian, then two CRC bytes. For example, a data length of 4
  // becomes 00 00 00 04.
  std::string h(1, char(name.size()));
  h += name;
  h += '\0';
  h += type;
  h += "CRTR";
  h += std::string(2, '\0');
  for (uint32_t v : {dataLength, resourceLength}) {
    for (int shift = 24; shift >= 0; shift -= 8) h += char(v >> shift);
  }
  return h + "\x01\x02";  // header CRC, never checked
}

std::vector<std::string> Encode(const std::string& stream) {
  const char alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
  std::string chars;
  for (size_t i = 0; i < stream.size(); i += 3) {
    uint32_t v = 0;
    size_t n = std::min<size_t>(3, stream.size() - i);
    for (size_t j = 0; j < 3; ++j) v = v << 8 | (j < n ? uint8_t(stream[i + j]) : 0);
    // Every 3 bytes make 4 characters, and a last group of n bytes makes n + 1, e.g. 2 bytes give
    // 3 characters.
    for (size_t j = 0; j < n + 1; ++j) chars += alphabet[(v >> (18 - 6 * j)) & 63];
  }
  std::vector<std::string> lines = {kStartLine};
  std::string body = ":" + chars + ":";
  // The characters are wrapped in colons and cut into lines of 64.
  for (size_t i = 0; i < body.size(); i += 64) lines.push_back(body.substr(i, 64));
  return lines;
}

TEST(BinHexTest, HeaderAndRunLengthCases) {
  struct {
    const char* name;
    std::string stream;
    std::string data;
  } const cases[] = {
      {"run of four", Header("a", "BINA", 4, 0) + "\x41\x90\x04\0\0"s, "AAAA"},
      {"escaped marker", Header("a", "BINA", 2, 0) + "\x90\0b\0\0"s,
       "\x90"
       "b"},
      {"name length 0", Header("", "BINA", 3, 0) + "abc\0\0"s, "abc"},
      {"empty data fork", Header("a", "BINA", 0, 3) + "\0\0rsc\0\0"s, ""},
      {"resource fork not written", Header("a", "BINA", 1, 3) + "d\0\0rsc\0\0junk"s, "d"},
      {"truncated: what was decoded", Header("a", "BINA", 100, 0) + "abcde", "abcde"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeToBytes<CBinHexDecodeFilter>(Encode(c.stream)), c.data) << c.name;
  }
}

TEST(BinHexTest, LongNameReadPast) {
  const std::string name(200, 'n');
  std::ostringstream out;
  {
    COutputFilterChain chain;
    chain.Add<COstreamFilter>(out);
    CBinHexDecodeFilter& filter = chain.Add<CBinHexDecodeFilter>(chain.Head());
    // The 200-byte name is passed over in full, so the fields after it are still found.
    for (const std::string& line : Encode(Header(name, "TEXT", 2, 0) + "\r!\0\0"s))
      filter.WriteText(line.c_str());
    // The name is kept to its first 63 characters.
    EXPECT_EQ(filter.GetName(), std::string(63, 'n'));
    EXPECT_TRUE(filter.IsText());
    chain.Finish();
  }
  // A TEXT file's CR becomes CR LF.
  EXPECT_EQ(out.str(), "\r\n!");
}

// A header may claim gigabytes: the output is bounded by what the input holds.
TEST(BinHexTest, HugeClaimWritesOnlyWhatTheInputHolds) {
  std::string runs;
  for (int i = 0; i < 10; ++i) runs += "X\x90\xFF";
  // Each "X" followed by 0x90 0xFF gives 255 X's, so ten runs give 2550 bytes, whatever lengths
  // the header claims.
  std::vector<std::string> lines = Encode(Header("a", "BINA", 0xFFFFFFF0u, 0xFFFFFFFFu) + runs);
  lines.push_back("more lines after the closing colon are not data");
  // After the closing colon, even a line of '!' characters is not read as data.
  lines.push_back("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
  std::string data = DecodeToBytes<CBinHexDecodeFilter>(lines);
  EXPECT_EQ(data, std::string(10 * 255, 'X'));
}

TEST(BinHexTest, NothingWithoutStartLineOrColonLine) {
  std::vector<std::string> lines = Encode(Header("a", "BINA", 3, 0) + "abc\0\0"s);
  std::vector<std::string> noStart(lines.begin() + 1, lines.end());
  EXPECT_EQ(DecodeToBytes<CBinHexDecodeFilter>(noStart), "");
  // The first data line is given without its leading ':', so no data line is found.
  std::vector<std::string> noColon = {kStartLine, lines[1].substr(1)};
  EXPECT_EQ(DecodeToBytes<CBinHexDecodeFilter>(noColon), "");
}

}  // namespace
