/*
 * Checks how CFileReader splits a file into lines: CR, LF and CR LF each end a line, Ctrl-Z bytes
 * are dropped, and a line longer than the limit comes out in pieces no longer than the limit.
 * ReadLines writes the bytes to a temporary file and gathers each line until ReadLine returns
 * false. Further tests cover single bytes with push-back, telling a cut from a line end, and a
 * read failure kept for Failed.
 */
#include "base/file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string> ReadLines(const std::string& bytes, int maxLength) {
  TempFolder tmp;
  WriteFileBytes(tmp.Join("f"), bytes);
  CFile file;
  EXPECT_TRUE(file.Open(tmp.Join("f").c_str(), CFile::kRead));
  CFileReader reader(file);
  std::vector<std::string> lines;
  CString line;
  while (reader.ReadLine(line, maxLength)) lines.push_back(line.str());
  return lines;
}

std::string X(int n) {
  return std::string(size_t(n), 'x');
}

}  // namespace

// With a limit of 1023, 2000 bytes come out as 1023 and 977, and exactly 1023 bytes followed by a
// line end give no extra empty line. A limit of 0 means no cut, and in the last case the CR is
// byte 4096 and the LF byte 4097.
TEST(FileReaderTest, LineRule) {
  struct Case {
    const char* name;
    std::string bytes;
    int maxLength;
    std::vector<std::string> lines;
  } cases[] = {
      {"line ends", "a\r\nb\nc\rd", 1023, {"a", "b", "c", "d"}},
      {"CR then a letter", "a\rb\r", 1023, {"a", "b"}},
      {"empty lines", "\n\r\nx\n\n", 1023, {"", "", "x", ""}},
      {"empty file", "", 1023, {}},
      {"Ctrl-Z dropped",
       "\x1a"
       "ab\x1a\ncd",
       1023,
       {"ab", "cd"}},
      {"byte after Ctrl-Z taken",
       "a\x1a\x1a"
       "b",
       1023,
       {"a\x1a"
        "b"}},
      {"2000 bytes", X(2000) + "\r\n", 1023, {X(1023), X(977)}},
      {"1023 bytes and CR LF", X(1023) + "\r\ny", 1023, {X(1023), "y"}},
      {"1023 bytes and LF", X(1023) + "\n\ny", 1023, {X(1023), "", "y"}},
      {"1023 bytes and CR", X(1023) + "\ry", 1023, {X(1023), "y"}},
      {"1023 bytes at the end", X(1023), 1023, {X(1023)}},
      {"2046 bytes and CR LF", X(2046) + "\r\n", 1023, {X(1023), X(1023)}},
      {"no limit", X(5000) + "\n", 0, {X(5000)}},
      {"CR LF across a refill", X(4095) + "\r\ny", 0, {X(4095), "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.bytes, c.maxLength), c.lines) << c.name;
}

TEST(FileReaderTest, GetByteHandsOutThePushBackFirst) {
  TempFolder tmp;
  WriteFileBytes(tmp.Join("f"),
                 "\xff"
                 "b");
  CFile file;
  ASSERT_TRUE(file.Open(tmp.Join("f").c_str(), CFile::kRead));
  CFileReader reader(file);
  // 0xFF comes back as 255, not as a negative char, so -1 can only mean the end, and the end
  // repeats on later calls.
  EXPECT_EQ(reader.GetByte(), 0xFF);
  reader.PushBack('z');
  EXPECT_EQ(reader.GetByte(), 'z');
  EXPECT_EQ(reader.GetByte(), 'b');
  EXPECT_EQ(reader.GetByte(), -1);
  EXPECT_EQ(reader.GetByte(), -1);
}

TEST(FileReaderTest, TellsACutFromALineEnd) {
  TempFolder tmp;
  WriteFileBytes(tmp.Join("f"), X(5) + "\r\n" + X(4) + "\n" + X(6) + "\r" + X(2));
  CFile file;
  ASSERT_TRUE(file.Open(tmp.Join("f").c_str(), CFile::kRead));
  CFileReader reader(file);
  std::vector<std::pair<std::string, bool>> pieces;
  CString line;
  bool cut = false;
  while (reader.ReadLine(line, 4, &cut)) pieces.push_back({line.str(), cut});
  const std::vector<std::pair<std::string, bool>> expected = {
      {X(4), true}, {X(1), false}, {X(4), false}, {X(4), true}, {X(2), false}, {X(2), false}};
  EXPECT_EQ(pieces, expected);
  EXPECT_FALSE(reader.Failed());
}

// A read failure ends the lines like the end of the file, but is told apart.
TEST(FileReaderTest, RemembersAReadFailure) {
  class FailingFile : public CFile {
   public:
    // The first read returns at most 3 bytes and every later read returns -1, so the reader sees
    // abc and then a failure.
    int Read(void* buffer, int count) override { return m_reads++ ? -1 : CFile::Read(buffer, 3); }

   private:
    int m_reads = 0;
  };
  TempFolder tmp;
  WriteFileBytes(tmp.Join("f"), "abcdef\n");
  FailingFile file;
  ASSERT_TRUE(file.Open(tmp.Join("f").c_str(), CFile::kRead));
  CFileReader reader(file);
  CString line;
  EXPECT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line.str(), "abc");
  EXPECT_TRUE(reader.Failed());
  EXPECT_FALSE(reader.ReadLine(line));
}
