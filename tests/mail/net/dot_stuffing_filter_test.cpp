/*
 * Checks CDotStuffingFilter, which doubles a '.' that begins a line before passing bytes on
 * through COstreamFilter into a string stream. The line-start state is kept across separate writes
 * and all four write methods.
 */
#include "mail/net/dot_stuffing_filter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mail/mime/ostream_filter.h"

TEST(DotStuffingFilterTest, DoublesADotThatBeginsALine) {
  struct Case {
    std::vector<std::string> writes;  // one call each; one byte goes as WriteChar
    std::string sent;
    bool atLineStart;
  } cases[] = {
      {{".hidden\r\n"}, "..hidden\r\n", true},  // the very start of the stream
      {{"a\r\n.\r\nb\r\n"}, "a\r\n..\r\nb\r\n", true},
      {{"a\r", "\n", ".b"}, "a\r\n..b", false},  // the line end split between calls
      {{"a\r\n", ".", ".", "\r\n"}, "a\r\n...\r\n", true},
      {{"x.y\r\n. .\r\n.."}, "x.y\r\n.. .\r\n...", false},
      {{"a\n.b\n"}, "a\n..b\n", true},  // a bare LF ends a line too
      {{"\r\n", "", "."}, "\r\n..", false},
      {{"no dot\r\n"}, "no dot\r\n", true},
      {{}, "", true},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    COstreamFilter sink(out);
    CDotStuffingFilter stuffing(&sink);
    for (const std::string& w : c.writes) {
      // Single bytes go through WriteChar and the rest through WriteBytes, so both paths share one
      // line-start state. An empty write goes through WriteBytes with length 0 and leaves the
      // state as it was, as the "\r\n", "", "." case shows.
      if (w.size() == 1) {
        stuffing.WriteChar(w[0]);
      } else {
        stuffing.WriteBytes(w.data(), int(w.size()));
      }
    }
    EXPECT_TRUE(stuffing.Finish());
    EXPECT_EQ(out.str(), c.sent) << c.sent;
    EXPECT_EQ(stuffing.AtLineStart(), c.atLineStart) << c.sent;
  }
}

TEST(DotStuffingFilterTest, TextsGoThroughTheSameWay) {
  std::ostringstream out;
  COstreamFilter sink(out);
  CDotStuffingFilter stuffing(&sink);
  stuffing.WriteText(".a\r\n");
  stuffing.WriteString(CString(".b\r\n"));
  EXPECT_EQ(out.str(), "..a\r\n..b\r\n");
}
