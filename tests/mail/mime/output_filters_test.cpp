// The plain output filters: what each hands on, and what it drops.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mail/mime/html_escape_filters.h"
#include "mail/mime/line_buffer_filter.h"
#include "mail/mime/line_end_filters.h"
#include "mail/mime/ostream_filter.h"
#include "mail/mime/tag_guard_filters.h"
#include "tests/mail/mime/filter_recorder.h"

namespace {

using codectest::Call;
using codectest::FilterRecorder;

// The texts one filter hands on for one WriteText.
template <typename Filter>
std::vector<std::string> TextsFor(const char* text) {
  // The recorder keeps every call the filter makes on it, so the returned texts are exactly what
  // the filter passed on for this one write.
  FilterRecorder sink;
  Filter filter(&sink);
  filter.WriteText(text);
  return sink.Texts();
}

TEST(OutputFilterTest, TextTransforms) {
  typedef std::vector<std::string> Texts;
  EXPECT_EQ(TextsFor<CHtmlEscapeFilter>("a<b&\"c>"), Texts({"a&lt;b&amp;&quot;c&gt;"}));
  // An entity already in the input is escaped again, because its ampersand becomes &amp;, so a
  // text must go through this filter only once.
  EXPECT_EQ(TextsFor<CHtmlEscapeFilter>("&amp;"), Texts({"&amp;amp;"}));
  EXPECT_EQ(TextsFor<CNbspFilter>("a  b"), Texts({"a&nbsp;&nbsp;b"}));
  // Only the '<' of a pre tag is escaped, and the tag name comes out upper-cased whatever its
  // case; attributes and '>' stay as they are, and the word pre outside a tag is not touched.
  EXPECT_EQ(TextsFor<CPreTagFilter>("</pre><Pre x>"), Texts({"&lt;/PRE>&lt;PRE x>"}));
  EXPECT_EQ(TextsFor<CPreTagFilter>("<p>pre</p>"), Texts({"<p>pre</p>"}));
  EXPECT_EQ(TextsFor<CScriptTagFilter>("<script>x</SCRIPT><object><iframe>"),
            Texts({"&lt;SCRIPT>x&lt;/SCRIPT>&lt;OBJECT><iframe>"}));
  // The line end arrives as a second text after the line, not joined to it.
  EXPECT_EQ(TextsFor<CCrLfFilter>("x"), Texts({"x", "\r\n"}));
  EXPECT_EQ(TextsFor<CHtmlLineEndFilter>("x"), Texts({"x", "<BR>\r\n"}));
}

TEST(OutputFilterTest, QuoteLineGivesThreeTexts) {
  FilterRecorder sink;
  CQuoteLineFilter quote(&sink, "> ");
  quote.WriteText("line");
  // Each write gives three texts (prefix, text and CR LF), so an empty string still yields a
  // quoted empty line.
  quote.WriteString(CString());
  EXPECT_EQ(sink.Texts(), std::vector<std::string>({"> ", "line", "\r\n", "> ", "", "\r\n"}));
}

// Every text filter passes characters and drops bytes; the base passes all three.
TEST(OutputFilterTest, CharactersPassBytesDropped) {
  FilterRecorder sink;
  // The filters are held through the base type, so each one is destroyed as a COutputFilter.
  std::vector<std::unique_ptr<COutputFilter>> filters;
  filters.emplace_back(new CCrLfFilter(&sink));
  filters.emplace_back(new CHtmlLineEndFilter(&sink));
  filters.emplace_back(new CHtmlEscapeFilter(&sink));
  filters.emplace_back(new CNbspFilter(&sink));
  filters.emplace_back(new CPreTagFilter(&sink));
  filters.emplace_back(new CScriptTagFilter(&sink));
  filters.emplace_back(new CQuoteLineFilter(&sink, ">"));
  // Each filter gets one '<' and one byte. The expectation is one unchanged 'C' call per filter,
  // so characters skip escaping, prefixes and line ends, and bytes never reach the sink.
  for (auto& f : filters) {
    f->WriteChar('<');
    f->WriteBytes("x", 1);
  }
  EXPECT_EQ(sink.calls, std::vector<Call>(filters.size(), Call{'C', "<"}));

  FilterRecorder base;
  COutputFilter pass(&base);
  pass.WriteText("t");
  pass.WriteChar('c');
  // The length argument carries the NUL through, and a CString arrives as a 'T' call.
  pass.WriteBytes("b\0", 2);
  pass.WriteString(CString("s"));
  EXPECT_EQ(base.calls,
            std::vector<Call>({{'T', "t"}, {'C', "c"}, {'B', std::string("b\0", 2)}, {'T', "s"}}));
  COutputFilter alone;  // no next filter: nothing happens
  // WriteText returns something WriteBytes can be called on, so writes chain even when there is no
  // next filter.
  alone.WriteText("x")->WriteBytes("y", 1);
}

TEST(LineBufferFilterTest, RecutsPiecesIntoLines) {
  FilterRecorder sink;
  {
    CLineBufferFilter buffer(&sink);
    // A CR LF split across two writes ends one line, not two; characters and texts join the same
    // buffer.
    buffer.WriteBytes("x\r", 2);
    buffer.WriteBytes("\ny\r", 3);
    buffer.WriteChar('z');
    buffer.WriteText("\nw");
    EXPECT_TRUE(sink.calls.empty());  // nothing goes on before the end
    // Finish hands on every held line, including the last one, which has no line end.
    buffer.Finish();
  }
  EXPECT_EQ(sink.Texts(), std::vector<std::string>({"x", "y", "z", "w"}));
}

TEST(LineBufferFilterTest, EmptyLinesKeptAndLargeInput) {
  FilterRecorder sink;
  const std::string line(1000, 'a');
  {
    CLineBufferFilter buffer(&sink);
    // The CR LF pair ends one empty line and the lone LF ends a second.
    buffer.WriteBytes("\r\n\n", 3);
    for (int i = 0; i < 5000; ++i) {
      buffer.WriteBytes(line.data(), int(line.size()));
      buffer.WriteBytes("\r\n", 2);
    }
    buffer.Finish();
  }
  // Two empty lines plus 5000 data lines make 5002; the final CR LF adds no empty line after them.
  ASSERT_EQ(sink.calls.size(), 5002u);
  EXPECT_EQ(sink.calls[0].data, "");
  EXPECT_EQ(sink.calls[1].data, "");
  EXPECT_EQ(sink.calls[5001].data, line);
}

TEST(OstreamFilterTest, WritesAsTheyComeOrAsLines) {
  std::ostringstream raw, lines;
  COstreamFilter plain(raw);
  plain.WriteText("a");
  plain.WriteChar('b');
  plain.WriteBytes("c\0", 2);
  EXPECT_EQ(raw.str(), std::string("abc\0", 4));
  // The line variant ends each text and each character with CR LF and drops bytes, while the plain
  // one writes bytes too, NUL included.
  COstreamLineFilter text(lines);
  text.WriteText("a");
  text.WriteChar('b');
  text.WriteBytes("dropped", 7);
  EXPECT_EQ(lines.str(), "a\r\nb\r\n");
}

}  // namespace
