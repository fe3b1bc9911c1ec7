/*
 * Tests CLineList as a block-backed store of lines, each readable as a string_view or as
 * NUL-terminated text, and its attached CLineSource. ForEach streams the source without keeping
 * anything, until a call such as Add reads the source's lines in once; from then on the kept copy
 * is used. A read that fails keeps the lines delivered before the failure.
 */
#include "mail/mime/line_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lengths run from 0 to 299 across 5000 lines, followed by a 3 MiB line and one with an embedded
// NUL; the string_view comparison checks every byte.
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
    // The terminating NUL sits right after the stored length, even for the line with a NUL inside
    // it.
    EXPECT_EQ(lines.GetText(i)[lines.GetLength(i)], '\0');  // usable as a text
    ++i;
  }
  lines.RemoveLast();
  EXPECT_EQ(lines.size(), expected.size() - 1);
  lines.Clear();
  EXPECT_TRUE(lines.empty());
}

// Lines from a source: streamed without being kept, read in on first use (the
// source then is done with), and a source that fails halfway leaves its lines.
class VectorSource : public CLineSource {
 public:
  VectorSource(std::vector<std::string> lines, int* reads, bool fails = false)
      : m_lines(std::move(lines)), m_reads(reads), m_fails(fails) {}
  // Each pass adds one to the shared counter; a failing source delivers only its first line and
  // then answers false.
  bool ForEach(const Visitor& visit) const override {
    ++*m_reads;
    for (size_t i = 0; i < m_lines.size(); ++i) {
      if (m_fails && i == 1) return false;
      visit(m_lines[i].c_str(), m_lines[i].size());
    }
    return true;
  }

 private:
  std::vector<std::string> m_lines;
  int* m_reads;
  bool m_fails;
};

TEST(LineList, ASourceIsStreamedThenReadInOnce) {
  int reads = 0;
  CLineList lines;
  lines.SetSource(std::make_unique<VectorSource>(std::vector<std::string>{"a", "", "ccc"}, &reads));
  std::vector<std::string> seen;
  auto keep = [&seen](const char* text, size_t length) {
    EXPECT_EQ(text[length], '\0');
    seen.emplace_back(text, length);
  };
  EXPECT_TRUE(lines.ForEach(keep));
  EXPECT_TRUE(lines.ForEach(keep));
  // Two passes, two reads: streaming kept nothing.
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "", "ccc", "a", "", "ccc"}));

  // Adding a line reads the source in, which makes the third read. The later ForEach leaves the
  // count at 3, so the kept copy is used and the source is not read again.
  lines.Add("d");  // after the source's lines
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "ccc");
  EXPECT_STREQ(lines.GetText(3), "d");
  seen.clear();
  EXPECT_TRUE(lines.ForEach(keep));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "", "ccc", "d"}));
  EXPECT_EQ(reads, 3);

  CLineList cut;
  cut.SetSource(std::make_unique<VectorSource>(std::vector<std::string>{"x", "y"}, &reads, true));
  // The failing read leaves only "x", the line delivered before the failure.
  EXPECT_FALSE(cut.ForEach(keep));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], "x");

  CLineList cleared;
  cleared.SetSource(std::make_unique<VectorSource>(std::vector<std::string>{"z"}, &reads));
  cleared.Clear();
  EXPECT_TRUE(cleared.empty());
  // From 3 to 5: the failing source and the cleared one add only two reads between them.
  EXPECT_EQ(reads, 5);
}

}  // namespace
