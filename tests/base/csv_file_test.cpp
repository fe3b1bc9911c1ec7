/*
 * Reads sample bytes through CStdioCSVFile and compares the fields of each record, including
 * quoted values over several lines and a final record left unfinished.
 */
#include "base/csv_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using Record = std::vector<std::string>;

// Every record of the file as ReadRecord gives it, and the fields left by a
// final unfinished one.
std::vector<Record> ReadAll(const std::string& bytes, Record* leftover) {
  TempFolder tmp;
  WriteFileBytes(tmp.Join("book.csv"), bytes);
  CStdioCSVFile file;
  // EXPECT rather than ASSERT: gtest's ASSERT macros return from the function, which only a void
  // function allows.
  EXPECT_TRUE(file.Open(tmp.Join("book.csv").c_str(), CFile::kRead));
  std::vector<Record> records;
  for (;;) {
    CStringArray fields;
    bool ok = file.ReadRecord(fields);
    Record r;
    for (const CString& f : fields) r.push_back(f.str());
    // A false ReadRecord ends the file; the fields it left are the leftover.
    if (!ok) {
      *leftover = r;
      break;
    }
    records.push_back(r);
  }
  return records;
}

}  // namespace

TEST(CsvFileTest, Records) {
  // After a closing quote one character is skipped as the separator, whatever it is: "ab"x,c gives
  // ab, an empty field, then c, and in "ab""cd" the second quote goes that way, so cd" is read
  // unquoted. Line breaks inside quotes come back as CR LF.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Record> records;
    Record leftover;
  } cases[] = {
      {"plain", "a,b\r\nc\r\n", {{"a", "b"}, {"c"}}, {}},
      {"quoted over two lines", "1,\"abc\r\ndef\",x\r\n", {{"1", "abc\r\ndef", "x"}}, {}},
      {"quoted over three lines", "\"a\nb\nc\"\n", {{"a\r\nb\r\nc"}}, {}},
      {"blanks trimmed, inside quotes too", " a ,\" b \"\n", {{"a", "b"}}, {}},
      {"quote only at the start", "a\"b,\"c,d\"\n", {{"a\"b", "c,d"}}, {}},
      {"doubled quote is no escape", "\"ab\"\"cd\"\n", {{"ab", "cd\""}}, {}},
      {"character after a closing quote skipped", "\"ab\"x,c\n", {{"ab", "", "c"}}, {}},
      {"no empty last field", "a,b,\n", {{"a", "b"}}, {}},
      {"empty line", "\r\nx\r\n", {{""}, {"x"}}, {}},
      {"unfinished quoted field", "a\n1,\"open\nmore\n", {{"a"}}, {"1"}},
  };
  for (const Case& c : cases) {
    Record leftover;
    EXPECT_EQ(ReadAll(c.bytes, &leftover), c.records) << c.name;
    EXPECT_EQ(leftover, c.leftover) << c.name;
  }
}

TEST(CsvFileTest, ReadRecordAppends) {
  TempFolder tmp;
  WriteFileBytes(tmp.Join("f.csv"), "a,b\nc\n");
  CStdioCSVFile file;
  ASSERT_TRUE(file.Open(tmp.Join("f.csv").c_str(), CFile::kRead));
  CStringArray fields;
  ASSERT_TRUE(file.ReadRecord(fields));
  // The second record's fields are added after the first's, so the array holds a, b, c.
  ASSERT_TRUE(file.ReadRecord(fields));
  ASSERT_EQ(fields.GetSize(), 3);
  EXPECT_EQ(fields[2], "c");
  EXPECT_FALSE(file.ReadRecord(fields));
  EXPECT_EQ(fields.GetSize(), 3);
}
