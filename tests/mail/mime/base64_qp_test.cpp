// Base64 both ways and quoted-printable decoding of byte buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "base/byte_buffer.h"
#include "mail/mime/base64.h"
#include "mail/mime/quoted_printable.h"
#include "tests/mail/mime/filter_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Encode(const std::string& bytes) {
  CString text("<");
  Base64Encode(bytes.data(), int(bytes.size()), text);
  return text.str().substr(1);
}

std::string Decode(const std::string& chars) {
  CString text;
  Base64Decode(chars.data(), int(chars.size()), text);
  return text.str();
}

std::string QpDecode(const std::string& chars) {
  CByteBuffer buffer;
  buffer.AppendByte('<');
  QuotedPrintableDecode(chars.data(), int(chars.size()), buffer);
  return std::string(reinterpret_cast<const char*>(buffer.GetData()) + 1, buffer.GetLength() - 1);
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen());
  return s;
}

TEST(Base64Test, Encode) {
  EXPECT_EQ(Encode(""), "");
  EXPECT_EQ(Encode("\xFF"), "/w==");
  EXPECT_EQ(Encode("ab"), "YWI=");
  EXPECT_EQ(Encode("abc"), "YWJj");
  EXPECT_EQ(Encode(std::string("\0\0\0\xFB\xFF", 5)), "AAAA+/8=");
}

TEST(Base64Test, Decode) {
  struct {
    const char* in;
    std::string out;
  } const cases[] = {
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QQ==", "A"},
      {"QUJDRA", "ABC"},     // an unfinished group at the end is ignored
      {"QU JD\r\n", "ABC"},  // characters outside the alphabet are skipped
      {"QQ==QUI=", "AAB"},   // padding ends a group; decoding goes on
      {"AAAA", std::string(3, '\0')},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.in;
}

// coreutils base64 is the reference for the encoder; the decoder undoes both.
TEST(Base64Test, MatchesCoreutils) {
  TempFolder dir;
  for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(1000), size_t(4097)}) {
    std::string bytes = RandomBytes(n, unsigned(n));
    WriteFileBytes(dir.Join("in"), bytes);
    std::string cmd = "base64 -w 0 " + dir.Join("in") + " > " + dir.Join("out");
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string reference = ReadFileBytes(dir.Join("out"));
    EXPECT_TRUE(codectest::SameBytes(Encode(bytes), reference)) << n;
    EXPECT_TRUE(codectest::SameBytes(Decode(reference), bytes)) << n;
  }
}

TEST(QuotedPrintableTest, Decode) {
  struct {
    const char* in;
    std::string out;
  } const cases[] = {
      {"a=3Db=\r\nc=4", "a=bc=4"},
      {"=e9=E9", "\xE9\xE9"},
      {"=", "="},
      {"x=\n", "x=\n"},    // only CR LF makes a soft break
      {"=G1=4", "=G1=4"},  // not hexadecimal: kept
      {"plain text", "plain text"},
  };
  for (const auto& c : cases) EXPECT_EQ(QpDecode(c.in), c.out) << c.in;
}

}  // namespace
