// The attachment encoders: their exact layout at the edges, round trips
// through this system's decoders and through the real decoders of this
// machine, names in the bodies, and files that cannot be read to their end.
#include "mail/mime/attachment_encoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mail/mime/base64_decoder.h"
#include "mail/mime/base64_encoder.h"
#include "mail/mime/binhex_decoder.h"
#include "mail/mime/binhex_encoder.h"
#include "mail/mime/binhex_format.h"
#include "mail/mime/btoa_encoder.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/qp_decoder.h"
#include "mail/mime/qp_encoder.h"
#include "mail/mime/uu_decoder.h"
#include "mail/mime/uu_encoder.h"
#include "mail/mime/xx_decoder.h"
#include "tests/mail/mime/filter_recorder.h"
#include "tests/support/reference_decoders.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;
using codectest::FilterRecorder;
using codectest::SameBytes;

// Encode types as the user setting numbers them.
enum {
  kBase64 = 1,
  kUu = 2,
  kXx = 3,
  kBinHexText = 5,
  kBinHexBinary = 6,
  kQpText = 8,
  kQpBinary = 9,
  kBtoa = 10,
  kBtoa5 = 11
};

// kBtoa and kBtoa5 both fall to the default, and the last argument is true only for kBtoa. The
// BinHex and QP flags are true for their text forms.
bool EncodeFile(int type, COutputFilter* out, CFile& file, const char* name) {
  switch (type) {
    case kBase64:
      return Base64File(out, file);
    case kUu:
      return UuencodeFile(out, file, name);
    case kXx:
      return XxencodeFile(out, file, name);
    case kBinHexText:
    case kBinHexBinary:
      return BinHexFile(out, file, name, type == kBinHexText);
    case kQpText:
    case kQpBinary:
      return QuotedPrintableFile(out, file, type == kQpText);
    default:
      return BtoaFile(out, file, name, type == kBtoa);
  }
}

// The text an encoder writes for a file holding bytes.
std::string Encode(int type, const std::string& bytes, const char* name = "a.bin") {
  // Writes the bytes to a temporary file and encodes that file by its open handle into a recorder.
  // Every recorded call must be of kind 'B', and the joined output is returned.
  TempFolder dir;
  WriteFileBytes(dir.Join("f"), bytes);
  CFile file;
  EXPECT_TRUE(file.Open(dir.Join("f").c_str(), CFile::kRead));
  FilterRecorder sink;
  EXPECT_TRUE(EncodeFile(type, &sink, file, name)) << type;
  for (const codectest::Call& call : sink.calls) EXPECT_EQ(call.kind, 'B');
  return sink.Joined();
}

// Splits on CR LF and drops the separators. Text that does not end in CR LF fails the check, and
// its tail is left out of the result.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  EXPECT_EQ(at, text.size()) << "text after the last CR LF";
  return lines;
}

// This system's decoder for the type, fed line by line as the parser does.
template <typename Decoder>
std::string DecodeLines(const std::string& text) {
  // Each line goes to the head of the chain without its CR LF. Finish then flushes whatever the
  // decoder still holds into the recorder.
  FilterRecorder sink;
  COutputFilterChain chain(&sink);
  chain.Add<Decoder>(&sink);
  for (const std::string& line : Lines(text)) chain.Head()->WriteText(line.c_str());
  chain.Finish();
  return sink.Joined();
}

// kBtoa and kBtoa5 have no own decoder and fall to the QP default. RoundTrips never calls this
// function for those types.
std::string OwnDecode(int type, const std::string& text) {
  switch (type) {
    case kBase64:
      return DecodeLines<CBase64DecodeFilter>(text);
    case kUu:
      return DecodeLines<CUudecodeFilter>(text);
    case kXx:
      return DecodeLines<CXxdecodeFilter>(text);
    case kBinHexText:
    case kBinHexBinary:
      return DecodeLines<CBinHexDecodeFilter>(text);
    default:
      return DecodeLines<CQuotedPrintableDecodeFilter>(text);
  }
}

// Searching resumes after the inserted text. Without that, replacing "=" by "=3D" would find the
// new '=' again and never end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Random bytes with long runs, run markers, zero words and blank words in
// them: every path of the run-length and btoa stages.
std::string Binary(size_t size, unsigned seed) {
  // Two steps in three (gen() % 3 nonzero) add up to 599 random bytes. The third step adds a run
  // of 1 to 700 copies of one fill byte, and the resize cuts the last step to the exact size.
  std::mt19937 gen(seed);
  std::string s;
  const char fills[] = {'x', '\x90', '\0', ' '};
  while (s.size() < size) {
    if (gen() % 3) {
      for (int n = int(gen() % 600); n > 0; --n) s += char(gen());
    } else {
      s.append(gen() % 700 + 1, fills[gen() % 4]);
    }
  }
  s.resize(size);
  return s;
}

// CR LF lines: empty ones, long ones, a leading dot, blanks at the end,
// Shift_JIS with 0x5C trail bytes, '=' and tabs.
std::string Text() {
  std::string s = "first line\r\n\r\n.leading dot\r\ntrailing blanks  \r\n";
  s += "\x95\x5C\x83\x5C a=b\tc\r\n";
  s += std::string(5000, 'L') + "\r\n";
  // Adds 300 lines of 0 to 89 letters each ending in '=', so QP must escape a '=' at every
  // possible line position.
  for (int i = 0; i < 300; ++i) s += std::string(size_t(i % 90), char('a' + i % 26)) + "=\r\n";
  return s;
}

// Every line end (CR LF, a lone CR or a lone LF) of text made end.
std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      out += text[i];
      continue;
    }
    out += end;
    // A CR directly followed by LF is consumed as one line end, so "\r\n" becomes one copy of end,
    // not two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// The bytes of a BinHex body after the six-bit stage, before run-length
// expansion.
std::string BinHexStream(const std::string& text) {
  const std::string alphabet = kBinHexAlphabet;
  // The body starts after the colon that opens a line and runs to the next colon. Characters
  // outside the alphabet, the line breaks, are skipped.
  size_t start = text.find("\r\n:") + 3;
  size_t end = text.find(':', start);
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (size_t i = start; i < end; ++i) {
    size_t v = alphabet.find(text[i]);
    if (v == std::string::npos) continue;  // line ends
    bits = (bits << 6) | unsigned(v);
    // Bits collect six at a time. At eight or more, the top eight below the remaining count are
    // emitted; for example, two characters give 12 bits, one byte out and 4 bits kept.
    if ((count += 6) >= 8) bytes += char(bits >> (count -= 8));
  }
  return bytes;
}

struct MacInfo {
  std::string name, type, creator;
  unsigned dataLength = 0, resourceLength = 0;
  std::string dataFork;
};

// Reads four bytes most significant first, each through BYTE so that high bytes do not
// sign-extend.
unsigned BigEndian(const std::string& s, size_t at) {
  return unsigned(BYTE(s[at])) << 24 | unsigned(BYTE(s[at + 1])) << 16 |
         unsigned(BYTE(s[at + 2])) << 8 | BYTE(s[at + 3]);
}

// hexbin's reading of a BinHex body: the MacBinary header it writes (name,
// type, creator, fork lengths) and the data fork.
MacInfo Hexbin(const std::string& text) {
  TempFolder dir;
  WriteFileBytes(dir.Join("in.hqx"), text);
  // Runs the system's hexbin in MacBinary header mode in a fresh out folder, so the only .info and
  // .data files there are its output. The tests need hexbin installed.
  std::string command = "cd " + dir.path() + " && mkdir out && cd out && hexbin -3 ../in.hqx";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string info, data;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Join("out"))) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".info") info = ReadFileBytes(entry.path().string());
    if (extension == ".data") data = ReadFileBytes(entry.path().string());
  }
  MacInfo mac;
  // A header of any size but 128 bytes leaves every field empty or zero, so the expectations below
  // fail instead of reading out of range.
  if (info.size() != 128) return mac;
  // Fields follow the MacBinary header layout: name length at byte 1, name from byte 2, type at
  // 65, creator at 69, data and resource fork lengths at 83 and 87.
  mac.name = info.substr(2, size_t(BYTE(info[1])));
  mac.type = info.substr(65, 4);
  mac.creator = info.substr(69, 4);
  mac.dataLength = BigEndian(info, 83);
  mac.resourceLength = BigEndian(info, 87);
  mac.dataFork = data;
  return mac;
}

TEST(AttachmentEncodersTest, LayoutAtTheEdges) {
  const std::string x54(54, 'x');
  // 54 bytes make 18 base64 groups of four characters, one full 72-character line. A 55th byte
  // gives a second line of one padded group.
  const std::string base64Line = [] {
    std::string s;
    for (int i = 0; i < 18; ++i) s += "eHh4";
    return s + "\r\n";
  }();
  struct Case {
    const char* label;
    int type;
    std::string bytes;
    const char* name;
    std::string text;
  } cases[] = {
      {"base64 empty", kBase64, "", "a", ""},
      {"base64 54 bytes", kBase64, x54, "a", base64Line},
      {"base64 55 bytes", kBase64, x54 + "x", "a", base64Line + "eA==\r\n"},
      {"base64 108 bytes", kBase64, x54 + x54, "a", base64Line + base64Line},
      {"uuencode empty", kUu, "", "a.bin", "begin 644 a.bin\r\n`\r\nend\r\n"},
      // Not dot-stuffed: the SMTP stream does that.
      {"uuencode 14 bytes", kUu, "Hello, world!\n", "a.bin",
       "begin 644 a.bin\r\n.2&5L;&\\L('=O<FQD(0H`\r\n`\r\nend\r\n"},
      {"xxencode 45 bytes", kXx,
       std::string("\0\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17", 16) +
           "\20\21\22\23\24\25\26\27\30\31\32\33\34\35\36\37 !\"#$%&'()*+,",
       "a.bin",
       "begin 644 a.bin\r\nh++20+kE3-UQ60Ec91+oC1l+F2VAI3FML4-YO4lkR5VwU6G6X70Ia7mUd8Wgg\r\n"
       "+\r\nend\r\n"},
      {"uuencode name", kUu, "", "C:\\dir\\sub/a\x07.bin", "begin 644 a_.bin\r\n`\r\nend\r\n"},
      {"xxencode no usable name", kXx, "", "dir/..", "begin 644 attach.dat\r\n+\r\nend\r\n"},
      {"QP binary", kQpBinary, "A B", "", "A=20B=\r\n"},
      {"QP binary 25 bytes", kQpBinary, std::string(25, '='), "",
       Replace(std::string(24, '='), "=", "=3D") + "=\r\n=3D=\r\n"},
      {"QP text tab", kQpText, "a\tb\r\n", "", "a=09b\r\n"},
      // A last line without its end gains none: it ends in a soft break.
      {"QP text line ends", kQpText, "a\nb\rc\r\n\nd", "", "a\r\nb\r\nc\r\n\r\nd=\r\n"},
      {"QP text 100 bytes", kQpText, std::string(100, 'a') + "\r\n", "",
       std::string(75, 'a') + "=\r\n" + std::string(25, 'a') + "\r\n"},
      {"QP text escape kept whole", kQpText, std::string(73, 'a') + "\xff\xff\n", "",
       std::string(73, 'a') + "=\r\n=FF=FF\r\n"},
      {"btoa zeros", kBtoa, "\0\0\0\0"s, "a",
       "xbtoa Begin\r\nz\r\nxbtoa End N 4 4 E 0 S 4 R 0\r\n"},
      {"btoa short group", kBtoa, "\1"s, "a",
       "xbtoa Begin\r\n!<<*\"\r\nxbtoa End N 1 1 E 1 S 5 R 8\r\n"},
      {"btoa5 blanks", kBtoa5, "    ", "dir\\x y.bin",
       "xbtoa5 78 x y.bin Begin\r\nyF\r\nxbtoa End N 4 4 E 79 S 7a R 79\r\n"},
      {"btoa5 empty", kBtoa5, "", "a", "xbtoa5 78 a Begin\r\nxbtoa End N 0 0 E 0 S 0 R 0\r\n"},
      {"BinHex empty", kBinHexBinary, "", "a",
       "(This file must be converted with BinHex 4.0)\r\n\r\n::\r\n"},
      {"BinHex empty text", kBinHexText, "", "a",
       "(This file must be converted with BinHex 4.0)\r\n\r\n::\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.type, c.bytes, c.name), c.text) << c.label;
}

TEST(AttachmentEncodersTest, LinesStayWithinTheirWidths) {
  struct Case {
    int type;
    size_t width;
    // The index counts the lines from Lines. Uuencode and btoa skip their begin line (index 1),
    // and BinHex skips the notice and the blank line before it (indexes 2 and 3).
    int fullLine;  // a line of exactly that width, -1 for none in particular
  } cases[] = {{kBase64, 72, 0},       {kUu, 61, 1},           {kXx, 61, 1},
               {kBinHexBinary, 64, 2}, {kBinHexBinary, 64, 3}, {kQpText, 76, -1},
               {kQpBinary, 73, -1},    {kBtoa, 78, 1},         {kBtoa5, 78, 1}};
  const std::string binary = Binary(20000, 7);
  const std::string text = Text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Only the QP text form gets the CR LF text; every other type encodes the 20000 random bytes.
    const std::vector<std::string> lines = Lines(Encode(c.type, c.type == kQpText ? text : binary));
    for (const std::string& line : lines) ASSERT_LE(line.size(), c.width);
    if (c.fullLine >= 0) {
      EXPECT_EQ(lines.at(size_t(c.fullLine)).size(), c.width);
    }
  }
}

TEST(AttachmentEncodersTest, BinHexRunLengthCoding) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string stream;  // what the data fork becomes before six-bit coding
  } cases[] = {
      {"300 equal bytes", std::string(300, 'x'), "x\x90\xffx\x90\x2d"},
      {"three markers", "\x90\x90\x90", "\x90\0\x90\x03"s},
      {"two equal bytes", "-yy-", "-yy-"},
      {"a marker run past 255", std::string(256, '\x90') + "!", "\x90\0\x90\xff\x90\0!"s},
  };
  for (const Case& c : cases) {
    const std::string encoded = Encode(kBinHexBinary, c.bytes, "a");
    // The run-coded bytes only need to appear somewhere in the stream, since the header and CRCs
    // surround them.
    EXPECT_NE(BinHexStream(encoded).find(c.stream), std::string::npos) << c.label;
    EXPECT_EQ(OwnDecode(kBinHexBinary, encoded), c.bytes) << c.label;
  }
}

TEST(AttachmentEncodersTest, BinHexHeaderAsHexbinReadsIt) {
  const std::string longName = std::string(66, 'n') + ".doc";
  struct Case {
    const char* label;
    const char* name;
    bool textForm;
    std::string bytes;
    const char* macName;
    const char* type;
    std::string dataFork;
  } cases[] = {
      {"text with CR LF", "report.txt", true, "one\r\ntwo\r\n", "report.txt", "TEXT", "one\rtwo\r"},
      // A text form changes line ends only: an unfinished last line stays so.
      {"text with mixed ends", "notes", true, "a\nb\rc\r\nd", "notes", "TEXT", "a\rb\rc\rd"},
      {"binary jpeg", "photo.JPG", false, "\xff\xd8\xff", "photo.JPG", "JPEG", "\xff\xd8\xff"},
      {"binary unknown", "data.xyz", false, "\r\n", "data.xyz", "BINA", "\r\n"},
      {"text unknown", "data.xyz", true, "z", "data.xyz", "TEXT", "z"},
      {"long name", longName.c_str(), false, "b", "attach.doc", "BINA", "b"},
      {"path and control byte", "C:\\in\\a\x01.gif", false, "g", "a_.gif", "GIFf", "g"},
      {"Shift_JIS trail byte 0x5C", "dir/\x95\x5C.txt", false, "t", "\x95\x5C.txt", "TEXT", "t"},
  };
  for (const Case& c : cases) {
    MacInfo mac = Hexbin(Encode(c.textForm ? kBinHexText : kBinHexBinary, c.bytes, c.name));
    EXPECT_EQ(mac.name, c.macName) << c.label;
    EXPECT_EQ(mac.type, c.type) << c.label;
    EXPECT_EQ(mac.creator, "????") << c.label;
    EXPECT_EQ(mac.dataLength, c.dataFork.size()) << c.label;
    EXPECT_EQ(mac.resourceLength, 0u) << c.label;
    EXPECT_EQ(mac.dataFork, c.dataFork) << c.label;
  }
}

// Every encoding, decoded again by this system's decoder (where it has one)
// and by the real decoder of this machine.
TEST(AttachmentEncodersTest, RoundTrips) {
  const std::string binary = Binary(200000, 1);
  const std::string text = Text();
  struct File {
    const char* label;
    std::string bytes;
    bool text;
    bool textFormsOnly = false;
  } files[] = {
      {"binary", binary, false},
      {"empty", "", false},
      {"multiple of every line size", Binary(138240, 2), false},  // 54, 45, 24, 1024
      {"multiple of the read block", Binary(131072, 3), false},
      {"text", text, true},
      // A text form changes line ends and nothing else: a Ctrl-Z stays, and
      // a last line without its end gains none.
      {"text with every line end, unfinished", "a\nb\rc\r\n\x1a" + std::string(79, 'z'), true,
       true},
  };
  const int binaryTypes[] = {kBase64, kUu, kXx, kBinHexBinary, kQpBinary, kBtoa, kBtoa5};
  const int textTypes[] = {kBinHexText, kQpText};
  for (const File& f : files) {
    std::vector<int> types;
    if (!f.textFormsOnly) types.assign(std::begin(binaryTypes), std::end(binaryTypes));
    if (f.text) types.insert(types.end(), std::begin(textTypes), std::end(textTypes));
    for (int type : types) {
      SCOPED_TRACE(std::string(f.label) + ", type " + std::to_string(type));
      const std::string encoded = Encode(type, f.bytes);
      const bool textForm = type == kBinHexText || type == kQpText;
      // btoa has no own decoder here. The own decoders return CR LF line ends for the text forms.
      if (type != kBtoa && type != kBtoa5) {
        EXPECT_TRUE(SameBytes(OwnDecode(type, encoded),
                              textForm ? WithLineEnds(f.bytes, "\r\n") : f.bytes));
      }
      // The real xxdecoder and hexbin decode no empty file.
      if (f.bytes.empty() && (type == kXx || type == kBinHexBinary)) continue;
      std::string decoded, error;
      EXPECT_TRUE(refdecode::Decode(type, encoded, decoded, &error)) << error;
      // The real BinHex decoder gives the Mac's lone CR for the text form, and QP text gives CR
      // LF.
      const std::string expected =
          textForm ? WithLineEnds(f.bytes, type == kBinHexText ? "\r" : "\r\n") : f.bytes;
      EXPECT_TRUE(SameBytes(decoded, expected));
    }
  }
}

// The links themselves: what comes out does not depend on how the bytes were
// cut into writes, and what a link holds back leaves it in Finish only, not
// when it is destroyed unfinished.
TEST(AttachmentEncodersTest, LinksHoldBackUntilFinish) {
  const std::string bytes = Binary(70000, 4);
  auto make = [](int type, COutputFilter* next) -> std::unique_ptr<COutputFilter> {
    switch (type) {
      case kBase64:
        return std::make_unique<CBase64EncodeFilter>(next);
      case kXx:
        // The xx form is built as the uuencode filter with its xxencode mode.
        return std::make_unique<CUuencodeFilter>(next, "a.bin", CUuencodeFilter::kXxencode);
      case kBinHexBinary:
        return std::make_unique<CBinHexEncoder>(next);
      case kQpBinary:
        return std::make_unique<CQuotedPrintableEncodeFilter>(next, false);
      default:
        return std::make_unique<CBtoaEncoder>(next, "a.bin", type == kBtoa);
    }
  };
  for (int type : {kBase64, kXx, kBinHexBinary, kQpBinary, kBtoa, kBtoa5}) {
    SCOPED_TRACE(type);
    FilterRecorder whole, pieces, dropped;
    std::unique_ptr<COutputFilter> link = make(type, &whole);
    link->WriteBytes(bytes.data(), int(bytes.size()));
    EXPECT_TRUE(link->Finish());
    link = make(type, &pieces);
    std::mt19937 gen(5);
    for (size_t at = 0, n; at < bytes.size(); at += n) {
      // Two writes in three are under 60 bytes; the others are up to 69999, cut to what is left. A
      // size of 0 is possible, so empty writes are covered too.
      n = std::min<size_t>(bytes.size() - at, gen() % 3 ? gen() % 60 : gen() % 70000);
      link->WriteBytes(bytes.data() + at, int(n));
    }
    EXPECT_TRUE(link->Finish());
    EXPECT_TRUE(SameBytes(pieces.Joined(), whole.Joined()));
    link = make(type, &dropped);
    // Ten bytes are less than a full output unit for each of these types. Destroying the link
    // unfinished must forward nothing to the recorder.
    link->WriteBytes(bytes.data(), 10);
    link.reset();
    EXPECT_TRUE(dropped.calls.empty());
  }
}

// A file whose reads give limit bytes in all, then result (-1 a failure, 0
// an end that comes too early).
class BrokenFile : public CFile {
 public:
  // limit counts the bytes still allowed through to the real file; result is returned once they
  // are used up.
  BrokenFile(int64_t limit, int result) : m_left(limit), m_result(result) {}
  int Read(void* buffer, int count) override {
    // Every call after the limit returns the same result again, so an encoder that retries keeps
    // failing.
    if (m_left <= 0) return m_result;
    int n = CFile::Read(buffer, int(std::min<int64_t>(count, m_left)));
    // Only positive reads use up the limit. A real end of file (0) or an error returned before the
    // limit passes through unchanged.
    if (n > 0) m_left -= n;
    return n;
  }

 private:
  int64_t m_left;
  const int m_result;
};

TEST(AttachmentEncodersTest, FileNotReadToItsEndIsAFailure) {
  const std::string text = Text();
  const int64_t size = int64_t(text.size());
  TempFolder dir;
  WriteFileBytes(dir.Join("f"), text);
  struct Case {
    const char* label;
    int type;
    int64_t limit;
    int result;
  } cases[] = {
      {"base64", kBase64, 100, -1},
      {"uuencode", kUu, 0, -1},
      {"xxencode", kXx, 4000, -1},
      {"QP text", kQpText, 5000, -1},
      {"QP binary", kQpBinary, 100, -1},
      {"btoa", kBtoa, 100, -1},
      {"btoa5", kBtoa5, 100, -1},
      {"BinHex binary", kBinHexBinary, 100, -1},
      {"BinHex binary shorter than its length", kBinHexBinary, 100, 0},
      {"BinHex text, while measuring", kBinHexText, 100, -1},
      {"BinHex text, while writing", kBinHexText, size + 100, -1},
      {"BinHex text, changed after measuring", kBinHexText, size + 100, 0},
  };
  for (const Case& c : cases) {
    BrokenFile file(c.limit, c.result);
    ASSERT_TRUE(file.Open(dir.Join("f").c_str(), CFile::kRead));
    FilterRecorder sink;
    EXPECT_FALSE(EncodeFile(c.type, &sink, file, "a")) << c.label;
  }
}

}  // namespace
