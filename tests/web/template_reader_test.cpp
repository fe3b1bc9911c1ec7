#include "web/template_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string> ReadLines(const std::string& bytes) {
  TempFolder temp;
  std::string path = temp.Join("t.kpx");
  WriteFileBytes(path, bytes);
  CFile file;
  EXPECT_TRUE(file.Open(path.c_str(), CFile::kRead));
  CTemplateReader reader(file);
  std::vector<std::string> lines;
  CString line;
  while (reader.ReadLine(line)) lines.push_back(line.str());
  return lines;
}

typedef std::vector<std::string> Lines;

TEST(TemplateReaderTest, LineEndsAndControlBytes) {
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"crlf, cr and lf all end lines", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"empty lines stay", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"an empty last line ends the reading", "x\r\n", {"x"}},
      {"cr cr is two line ends", "a\r\rb", {"a", "", "b"}},
      {"one ctrl-z is dropped",
       "a\x1A"
       "b\r\n",
       {"ab"}},
      {"of two ctrl-z the second stays",
       "a\x1A\x1A"
       "b",
       {"a\x1A"
        "b"}},
      {"a ctrl-z before a line end hides nothing", "a\x1A\r\nb", {"a", "b"}},
      {"a ctrl-z alone at the end", "a\r\n\x1A", {"a"}},
      // The byte after a CR is taken before any ctrl-z test: it starts the
      // next line, where the ctrl-z is dropped and the LF then ends that line.
      {"a ctrl-z between cr and lf", "a\r\x1A\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLines(c.bytes), c.lines) << c.name;
}

TEST(TemplateReaderTest, LongLinesAreCutAt1023Bytes) {
  std::string a1030(1030, 'a');
  EXPECT_EQ(ReadLines(a1030 + "\r\nz"), (Lines{std::string(1023, 'a'), "aaaaaaa", "z"}));
  // The line end right after a cut closes the cut line: no empty line follows.
  std::string a1023(1023, 'a');
  EXPECT_EQ(ReadLines(a1023 + "\r\nz"), (Lines{a1023, "z"}));
  EXPECT_EQ(ReadLines(std::string(2046, 'b')),
            (Lines{std::string(1023, 'b'), std::string(1023, 'b')}));
  // A ctrl-z does not count towards the length.
  EXPECT_EQ(ReadLines(std::string(1022, 'c') + "\x1A" + "cd"),
            (Lines{std::string(1023, 'c'), "d"}));
}

}  // namespace
