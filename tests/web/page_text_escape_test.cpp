#include "web/page_text_escape.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
