#include "web/page_text_escape.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/charset_converter.h"

namespace {

std::string Html(const char* text) {
  std::string out;
  AppendHtmlEscaped(text, out);
  return out;
}

std::string Script(const char* text) {
  std::string out;
  AppendScriptEscaped(text, out);
  return out;
}

TEST(PageTextEscapeTest, HtmlEscapesTheFiveCharacters) {
  EXPECT_EQ(Html("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
  EXPECT_EQ(Html("plain \x95\x5C text"), "plain \x95\x5C text");
  EXPECT_EQ(Html(nullptr), "");
}

TEST(PageTextEscapeTest, ScriptEscapeSurvivesEntityAndPercentDecoding) {
  // Neither a quote nor a backslash nor a percent escape that a javascript:
  // URL would decode into a quote can reach the script.
  EXPECT_EQ(Script("a'b\\c\"d"), "a\\x27b\\x5cc\\x22d");
  EXPECT_EQ(Script("%27&#39;<x>"), "\\x2527\\x26#39;\\x3cx\\x3e");
  EXPECT_EQ(Script("l\r\n"), "l\\x0d\\x0a");
  // 0x5C as the trail byte of a double-byte character is no backslash.
  EXPECT_EQ(Script("\x95\x5C'"), "\x95\x5C\\x27");
  // The result has nothing left for the HTML escape to change.
  std::string escaped = Script("'\"<>&\\%");
  EXPECT_EQ(Html(escaped.c_str()), escaped);
}

// A message text decoded with marked references: each mark becomes the
// character it stands for, in HTML or in a script string; text that merely
// looks like a reference stays text.
TEST(PageTextEscapeTest, MarkedReferencesBecomeCharacters) {
  const std::string mark = kCharRefMark;
  const struct {
    std::string text;
    std::string html;
    std::string script;
  } cases[] = {
      {"Caf" + mark + "E9;", "Caf&#xE9;", "Caf\\u00e9"},
      {mark + "1F338;'", "&#x1F338;&#39;", "\\ud83c\\udf38\\x27"},
      {"&#x41;<b>", "&amp;#x41;&lt;b&gt;", "\\x26#x41;\\x3cb\\x3e"},
      {"\x95\x5C" + mark + "3042;", "\x95\x5C&#x3042;", "\x95\x5C\\u3042"},
      {"stray " + mark + "G;", "stray G;", "stray G;"},
      {mark + "110000;", "110000;", "110000;"},
  };
  for (const auto& c : cases) {
    std::string html, script;
    AppendMarkedHtmlEscaped(c.text.c_str(), html);
    AppendMarkedScriptEscaped(c.text.c_str(), script);
    EXPECT_EQ(html, c.html) << c.html;
    EXPECT_EQ(script, c.script) << c.html;
    EXPECT_EQ(Html(script.c_str()), script) << c.html;
  }
}

}  // namespace
