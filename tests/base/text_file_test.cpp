/*
 * Checks IsBinaryFile and CountTextLength against files written byte for byte, each case in one
 * temporary file opened again for reading. Every case also expects the read position back at 0
 * after the call, so one open file serves both counts in turn.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // Rewrites the same file "f" for each case and opens it in the one m_file member; a failed open
  // is recorded, but the case still runs.
  CFile& Open(const std::string& bytes) {
    WriteFileBytes(m_tmp.Join("f"), bytes);
    EXPECT_TRUE(m_file.Open(m_tmp.Join("f").c_str(), CFile::kRead));
    return m_file;
  }
  TempFolder m_tmp;
  CFile m_file;
};

}  // namespace

// The cases set the limit between 999 and 1000 bytes with no line break, and a break after byte
// 1500 comes too late.
TEST_F(TextFileTest, IsBinaryFile) {
  struct Case {
    const char* name;
    std::string bytes;
    bool binary;
  } cases[] = {
      {"1500 letters without a line break", std::string(1500, 'a'), true},
      {"999 letters", std::string(999, 'a'), false},
      {"1000 letters", std::string(1000, 'a'), true},
      {"999 letters and Ctrl-Z", std::string(999, 'a') + "\x1a", false},
      {"long text with a line break", std::string(900, 'a') + "\n" + std::string(900, 'a'), false},
      {"line break beyond the sniffed bytes", std::string(1500, 'a') + "\n", true},
      {"ISO-2022-JP with CR LF", "\x1b$B$3$s\x1b(B\r\nabc\r\n", false},
      {"NUL", std::string("ab\0cd\r\n", 7), true},
      {"Ctrl-Z inside",
       "ab\x1a"
       "cd\r\n",
       true},
      {"TAB, FF and byte 31", "a\tb\x0c\x1f\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    CFile& file = Open(c.bytes);
    EXPECT_EQ(bool(IsBinaryFile(file)), c.binary) << c.name;
    EXPECT_EQ(file.GetPosition(), 0) << c.name;
  }
}

TEST_F(TextFileTest, CountTextLength) {
  struct Case {
    const char* name;
    std::string bytes;
    int text, plain;
  } cases[] = {
      {"two lines", "ab\r\ncd\n", 6, 7},
      {"no final line end", "ab\ncd", 6, 5},
      {"up to the first NUL", std::string("a\0b\n", 4), 2, 4},
      {"cut line", std::string(2000, 'x') + "\r\n", 1024 + 978, 2002},
      {"1023 bytes and CR LF", std::string(1023, 'x') + "\r\n", 1024, 1025},
      {"empty", "", 0, 0},
  };
  for (const Case& c : cases) {
    CFile& file = Open(c.bytes);
    // TRUE runs first, so the position check is what lets the FALSE count read the same bytes from
    // the start.
    EXPECT_EQ(CountTextLength(file, TRUE), c.text) << c.name;
    EXPECT_EQ(file.GetPosition(), 0) << c.name;
    EXPECT_EQ(CountTextLength(file, FALSE), c.plain) << c.name;
  }
}
