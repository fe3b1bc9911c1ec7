// CMimeEntity::DecodeToFile: the decoder chosen by the transfer encoding, and
// the file replaced as a whole.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"
#include "tests/support/temp_folder.h"

namespace {

using mimetest::Feed;

// A BinHex 4.0 body for a data fork (no run-length bytes in it, CRCs zero).
std::string BinHexBody(const std::string& data) {
  // The 64 BinHex characters, indexed by a 6-bit value.
  const std::string alphabet = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
  std::string bytes;
  // The header: name length 1, the name "f", a version byte 0, eight bytes of type and creator,
  // and two flag bytes.
  bytes += char(1);
  bytes += "f";
  bytes += char(0);
  bytes += "BINAQNTS";
  bytes += std::string(2, '\0');
  const size_t n = data.size();
  // The data length, big-endian: 7 bytes of data give 00 00 00 07.
  bytes += std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  bytes += std::string(4, '\0');  // no resource fork
  bytes += std::string(2, '\0');  // header CRC
  bytes += data;
  bytes += std::string(4, '\0');  // data and resource CRCs
  std::string chars;
  // Three bytes become four characters. A last group that is short is filled with zero bytes, so
  // it may encode a few zeros past the end.
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = 0;
    for (size_t k = 0; k < 3; ++k) {
      v = (v << 8) | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0);
    }
    for (int k = 3; k >= 0; --k) chars += alphabet[(v >> (6 * k)) & 63];
  }
  // The banner line is not part of the encoded data: between the colons lie only the encoded
  // characters.
  return "(This file must be converted with BinHex 4.0)\n:" + chars + ":\n";
}

struct DecodeCase {
  const char* name;
  std::string headers;
  std::string body;
  std::string expected;
};

class DecodeToFileCases : public ::testing::TestWithParam<DecodeCase> {};

// The headers, a blank line and the body are fed to one entity, then decoded to a file in a fresh
// folder.
TEST_P(DecodeToFileCases, WritesDecodedBytes) {
  TempFolder folder;
  CMimeEntity part;
  Feed(part, GetParam().headers + "\n\n" + GetParam().body);
  const std::string path = folder.Join("out.bin");
  part.DecodeToFile(path.c_str());
  EXPECT_EQ(ReadFileBytes(path), GetParam().expected);
}

// Lines fed with LF come out as CR LF for the 7bit, binary, unknown, missing and quoted-printable
// cases. Base64, uuencode, xxencode and BinHex give the raw bytes only.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeToFileCases,
    ::testing::Values(
        DecodeCase{"Base64", "Content-Transfer-Encoding: base64", "AAEC\nAw==\n",
                   std::string("\0\1\2\3", 4)},
        DecodeCase{"Base64AnyCaseAndPadding", "Content-Transfer-Encoding: BASE64 \t", "YWJj\n",
                   "abc"},
        DecodeCase{"QuotedPrintable", "Content-Transfer-Encoding: quoted-printable", "a=3Db=\nc\n",
                   "a=bc\r\n"},
        DecodeCase{"Uuencode", "Content-Transfer-Encoding: x-uuencode",
                   "begin 644 f\n#86)C\n`\nend\n", "abc"},
        DecodeCase{"Xxencode", "Content-Transfer-Encoding: x-xxencode", "1MK7X\n", "abc"},
        DecodeCase{"SevenBit", "Content-Transfer-Encoding: 7bit", "a\nb\n", "a\r\nb\r\n"},
        // Binary, unknown and missing encodings keep their line ends (and NUL bytes).
        DecodeCase{"Binary", "Content-Transfer-Encoding: binary", std::string("x\0y\nz\n", 6),
                   std::string("x\0y\r\nz\r\n", 8)},
        DecodeCase{"Unknown", "Content-Transfer-Encoding: x-strange", "a\nb\n", "a\r\nb\r\n"},
        DecodeCase{"None", "Content-Type: text/plain", "a\nb\n", "a\r\nb\r\n"},
        DecodeCase{"BinHex", "Content-Type: application/mac-binhex40",
                   "junk before\n" + BinHexBody("\x01\x02 data"), "\x01\x02 data"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// A part inside a multipart: the line break before the next boundary is the
// boundary's, except in a multipart cut short before its own boundary came.
TEST(DecodeToFile, PartEndsBeforeItsParentsBoundary) {
  const struct {
    const char* name;
    const char* part;
    std::string expected;
  } cases[] = {
      {"text", "Content-Type: text/plain\n\na\n\n", "a\r\n"},
      {"empty text", "Content-Type: text/plain\n\n", ""},
      {"unopened multipart", "Content-Type: multipart/alternative; boundary=b\n\n\n", "\r\n"},
      {"unopened multipart with text", "Content-Type: multipart/alternative; boundary=b\n\na\n\n",
       "a\r\n\r\n"},
  };
  // The first of the message's two parts is decoded. The blank line before "--b" belongs to the
  // boundary, so "a\n\n" gives "a\r\n".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    CMimeEntity message;
    Feed(message, std::string("Content-Type: multipart/mixed; boundary=b\n\n--b\n") + c.part +
                      "--b\n\nnext\n--b--\n");
    ASSERT_EQ(message.GetPartCount(), 2);
    const std::string path = folder.Join("out.bin");
    message.GetPart(0)->DecodeToFile(path.c_str());
    EXPECT_EQ(ReadFileBytes(path), c.expected);
  }
}

// The names in a folder without "." and ".."; a folder that can't be opened gives none.
std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// A 1000-byte file replaced by 3 bytes shows that nothing of the old content survives. The folder
// must hold only a.txt afterwards, with mode 0644.
TEST(DecodeToFile, ReplacesAnExistingFileWhole) {
  TempFolder folder;
  const std::string path = folder.Join("a.txt");
  WriteFileBytes(path, std::string(1000, 'o'));
  CMimeEntity part;
  Feed(part, "Content-Transfer-Encoding: base64\n\nbmV3\n");
  part.DecodeToFile(path.c_str());
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"a.txt"});  // no leftovers
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);  // the cache is served
}

// Neither a path in a missing folder nor an empty path may leave any file behind.
TEST(DecodeToFile, MissingFolderWritesNothing) {
  TempFolder folder;
  CMimeEntity part;
  Feed(part, "\nbody\n");
  part.DecodeToFile(folder.Join("missing/a.txt").c_str());
  part.DecodeToFile("");
  EXPECT_TRUE(FolderEntries(folder.path()).empty());
}

// The fixture's base64 body decodes to the bytes 0 to 255, three times over: 768 bytes.
TEST(DecodeToFile, AttachmentFixtureRoundTrips) {
  TempFolder folder;
  CMimeEntity part;
  Feed(part, mimetest::LoadFixture("attachment_base64.eml"));
  const std::string path = folder.Join("all.bin");
  part.DecodeToFile(path.c_str());
  std::string expected;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) expected += char(b);
  }
  EXPECT_EQ(ReadFileBytes(path), expected);
}

}  // namespace
