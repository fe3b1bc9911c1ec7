// CEnrichedTextFilter: its own commands become HTML, everything else stays
// text, whether the line arrives escaped (DisplayHtml 2) or as it stands.
#include "mail/mime/enriched_text_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/mail/mime/filter_recorder.h"

namespace {

using codectest::FilterRecorder;

std::string Converted(const std::string& line) {
  FilterRecorder sink;
  CEnrichedTextFilter filter(&sink);
  filter.WriteText(line.c_str());
  EXPECT_EQ(sink.calls.size(), 1u);
  return sink.Joined();
}

TEST(EnrichedTextFilterTest, CommandsBecomeHtml) {
  struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"&lt;bold&gt;x&lt;/bold&gt;", "<B>x</B>"},  // escaped earlier in the chain
      {"<Italic>i</ITALIC><nl><np>", "<I>i</I><BR>"},
      {"<lt>tag<nl>", "&lt;tag<BR>"},
      {"<color><param>Red</param>r</color>", "<FONT color=red>r</FONT>"},
      {"<smaller><bigger><fixed><underline><center>", "<SMALL><BIG><TT><U><CENTER>"},
      {"plain &amp; simple > text", "plain &amp; simple > text"},  // no '<': unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.line), c.expected) << c.line;
}

// Anything that is not one of its commands reaches the page as text: unknown
// tags, a colour parameter outside the table, markup a guard defused earlier,
// and a tag the line ends in.
TEST(EnrichedTextFilterTest, EverythingElseIsEscaped) {
  struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"<excerpt>q</excerpt>", "&lt;excerpt&gt;q&lt;/excerpt&gt;"},
      {"<param>#ff0000</param>", "&lt;param&gt;#ff0000&lt;/param&gt;"},
      {"&lt;SCRIPT>alert(1)&lt;/SCRIPT>", "&lt;SCRIPT&gt;alert(1)&lt;/SCRIPT&gt;"},
      {"&lt;img src=x onerror=&quot;alert(1)&quot;&gt;",
       "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;"},
      {"<bold>\"x\" <a href=\"javascript:x\"",
       "<B>&quot;x&quot; &lt;a href=&quot;javascript:x&quot;"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.line), c.expected) << c.line;
}

}  // namespace
