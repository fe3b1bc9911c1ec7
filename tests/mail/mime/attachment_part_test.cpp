// The parts that carry files: their headers by encode type, the names a
// reader sees, the byte-for-byte copy of a forwarded message, and failures.
#include "mail/mime/attachment_part.h"

#include <gtest/gtest.h>

#include <string>

#include "mail/mime/message_composer.h"
#include "tests/mail/mime/compose_test_support.h"
#include "tests/mail/mime/filter_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

using composetest::ReadWithPython;
using composetest::Sjis;

// Each test gets a fresh fixture and so its own TempFolder; File, Attachment and Copy all write
// into it.
class AttachmentPartTest : public ::testing::Test {
 protected:
  // Writes the bytes under the given name in the test's folder and answers the full path that the
  // writers under test take. Copy uses the name "copy" for every call.
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = m_folder.Join(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  // Answers everything WriteAttachmentPart sent to the sink, joined in call order. A return value
  // other than expectedResult is only an EXPECT failure, so the output is still returned and
  // checked by the caller.
  std::string Attachment(const std::string& path, const CString& name, int type,
                         bool expectedResult = true) {
    codectest::FilterRecorder sink;
    EXPECT_EQ(WriteAttachmentPart(path.c_str(), name, &sink, type), expectedResult);
    return sink.Joined();
  }
  // Writes the bytes to a file, runs WriteFilePart on it with the given content type and answers
  // what reached the sink.
  std::string Copy(const std::string& bytes, const char* contentType = "message/rfc822") {
    codectest::FilterRecorder sink;
    EXPECT_TRUE(WriteFilePart(File("copy", bytes).c_str(), contentType, &sink));
    return sink.Joined();
  }

  TempFolder m_folder;
};

// The header block a part must start with. The name is always a.txt because the cases pass
// "c:\work\a.txt" and only its last component may appear. A null transfer leaves out the
// Content-Transfer-Encoding line, as the BinHex rows expect, and the blank line ends the headers.
std::string PartHeader(const std::string& type, const char* transfer) {
  std::string header = "Content-Type: " + type + "; name=\"a.txt\"\r\n";
  if (transfer) header += std::string("Content-Transfer-Encoding: ") + transfer + "\r\n";
  return header +
         "Content-Disposition: attachment; filename=\"a.txt\"\r\n"
         "Content-Description: a.txt\r\n\r\n";
}

// The encode type alone chooses the content type and transfer encoding, except plain
// quoted-printable, which picks text/plain for the text file and octet-stream for the binary one.
// kEncodeNone and the unknown type 42 both fall back to base64.
TEST_F(AttachmentPartTest, HeaderByEncodeType) {
  const std::string text = File("text", "line one\r\nline two\r\n");
  // The length 11 is given because the literal starts with NUL bytes.
  const std::string binary = File("binary", std::string("\0\1\2\3 binary", 11));
  const std::string octets = "application/octet-stream", binHex = "application/mac-binhex40";
  const struct {
    int type;
    std::string file, contentType;
    const char* transfer;
  } cases[] = {
      {kEncodeNone, text, octets, "base64"},
      {kEncodeBase64, text, octets, "base64"},
      {kEncodeUuencode, text, octets, "x-uuencode"},
      {kEncodeXxencode, text, octets, "x-xxencode"},
      {kEncodeBinHex, text, binHex, nullptr},
      {kEncodeBinHexText, binary, binHex, nullptr},
      {kEncodeBinHexBinary, text, binHex, nullptr},
      {kEncodeQuotedPrintable, text, "text/plain", "quoted-printable"},
      {kEncodeQuotedPrintable, binary, octets, "quoted-printable"},
      {kEncodeQuotedPrintableText, binary, "text/plain", "quoted-printable"},
      {kEncodeQuotedPrintableBinary, text, octets, "quoted-printable"},
      {kEncodeBtoa, text, octets, "x-btoa"},
      {kEncodeBtoa5, text, octets, "x-btoa"},
      {42, text, octets, "base64"},
  };
  // Only the first header.size() bytes are compared, so the encoded body after the blank line is
  // not checked here.
  for (const auto& c : cases) {
    const std::string header = PartHeader(c.contentType, c.transfer);
    std::string part = Attachment(c.file, "c:\\work\\a.txt", c.type);
    EXPECT_EQ(part.substr(0, header.size()), header) << c.type << " " << c.file;
  }
}

// The name a reader sees: Japanese as encoded words inside the quotes, a long
// name with blanks never folded inside its quotes, quotes escaped.
TEST_F(AttachmentPartTest, NamesReadBack) {
  // One small file serves every case; only the display name changes.
  const std::string path = File("a", "x\r\n");
  const std::string longJapanese =
      "日本語のとても長いファイル名です。日本語のとても長いファイル名.txt";
  const std::string longBlanks = "a file name with blanks that is long.txt";
  const struct {
    std::string given, read;
  } cases[] = {
      {"c:\\docs\\日本語 ファイル.txt", "日本語 ファイル.txt"},
      {longJapanese, longJapanese},
      {longBlanks, longBlanks},
      {"say \"hi\".txt", "say \"hi\".txt"},
      {"ﾃｽﾄ.txt", "テスト.txt"},
  };
  // Each name goes in as Shift_JIS. python then reads the filename, the name parameter and the
  // description, and all three must decode to the expected UTF-8. For example, "c:\docs\" is
  // dropped from the first case, and half-width "ﾃｽﾄ" reads back as full-width "テスト".
  for (const auto& c : cases) {
    std::string part = Attachment(path, Sjis(c.given), kEncodeBase64);
    std::vector<std::string> read = ReadWithPython(
        part, {"m.get_filename()", "m['Content-Type'].params['name']", "m['Content-Description']"});
    for (const std::string& value : read) EXPECT_EQ(value, c.read);
  }
}

// A forwarded message is copied byte for byte; only its line ends become CR LF.
TEST_F(AttachmentPartTest, CopiesFilesByteForByte) {
  // Every copy starts with this header. An empty file adds nothing after it.
  const std::string head = "Content-Type: message/rfc822\r\n\r\n";
  const std::string block(4095, 'p');  // a CR at 4095 ends the first read
  const struct {
    const char* name;
    std::string file, copied;
  } cases[] = {
      {"lines, empty line, dot, unfinished last line", "a\r\n\r\n.\r\nb", "a\r\n\r\n.\r\nb\r\n"},
      {"LF and lone CR", "a\nb\rc\r\n", "a\r\nb\r\nc\r\n"},
      {"CR before CR LF", "\r\r\n", "\r\n\r\n"},
      {"Ctrl-Z and NUL kept", std::string("x\x1Ay\0z", 5), std::string("x\x1Ay\0z\r\n", 7)},
      {"long line not cut", std::string(5000, 'l'), std::string(5000, 'l') + "\r\n"},
      {"CR LF across two reads", block + "\r\nq", block + "\r\nq\r\n"},
      {"CR at a read's end before a line", block + "\rq", block + "\r\nq\r\n"},
      {"empty file", "", ""},
  };
  // The case name is printed on a failure so the broken line-end rule can be told apart.
  for (const auto& c : cases) EXPECT_EQ(Copy(c.file), head + c.copied) << c.name;
  // A content type that carries CR LF must not start a new header line: the expected output has
  // the CR LF turned into two spaces, so "X-Injected" stays inside Content-Type.
  EXPECT_EQ(Copy("x", "message/rfc822\r\nX-Injected: y"),
            "Content-Type: message/rfc822  X-Injected: y\r\n\r\nx\r\n");
}

// A missing file and a path that names a folder both make the writers return false before anything
// reaches the sink.
TEST_F(AttachmentPartTest, MissingFileWritesNothing) {
  codectest::FilterRecorder sink;
  const std::string missing = m_folder.Join("missing");
  EXPECT_FALSE(WriteAttachmentPart(missing.c_str(), "a.txt", &sink, kEncodeBase64));
  EXPECT_FALSE(WriteFilePart(missing.c_str(), "message/rfc822", &sink));
  EXPECT_FALSE(WriteFilePart(m_folder.path().c_str(), "message/rfc822", &sink));
  EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
