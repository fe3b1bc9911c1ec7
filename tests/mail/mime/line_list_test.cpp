#include "mail/mime/line_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(LineList, KeepsManyLinesOfAnyLengthAcrossBlocks) {
  CLineList lines;
  std::vector<std::string> expected;
  for (int i = 0; i < 5000; ++i) {
    expected.push_back(std::string(size_t(i % 300), char('a' + i % 26)));
  }
  expected.push_back(std::string(3 << 20, 'L'));  // longer than any block
  expected.push_back(std::string("nul\0inside", 10));
  for (const std::string& line : expected) lines.Add(line);
  ASSERT_EQ(lines.size(), expected.size());
  size_t i = 0;
  for (std::string_view line : lines) {
    EXPECT_EQ(line, expected[i]);
    EXPECT_EQ(lines.GetText(i)[lines.GetLength(i)], '\0');  // usable as a text
    ++i;
  }
  lines.RemoveLast();
  EXPECT_EQ(lines.size(), expected.size() - 1);
  lines.Clear();
  EXPECT_TRUE(lines.empty());
}

}  // namespace
