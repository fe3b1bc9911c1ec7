#include "platform/html_escape.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/charset_converter.h"

namespace {

std::string Escaped(const std::string& text, HtmlApostrophe apostrophe, bool marked) {
  std::string out = "kept:";
  if (marked) {
    AppendEscapedMarkedHtml(text.c_str(), out, apostrophe);
  } else {
    AppendEscapedHtml(text.c_str(), out, apostrophe);
  }
  return out.substr(5);
}

// Every byte stands as it is except the four (five with the apostrophe), and
// text after an escape is not lost, whichever byte comes next.
TEST(HtmlEscapeTest, EveryByteValue) {
  for (int b = 1; b < 256; ++b) {
    const char c = char(b);
    std::string keep(1, c), escape(1, c);
    switch (c) {
      case '&':
        keep = escape = "&amp;";
        break;
      case '<':
        keep = escape = "&lt;";
        break;
      case '>':
        keep = escape = "&gt;";
        break;
      case '"':
        keep = escape = "&quot;";
        break;
      case '\'':
        escape = "&#39;";
        break;
    }
    const std::string text = std::string("x") + c + c + "y";
    for (bool marked : {false, true}) {
      EXPECT_EQ(Escaped(text, HtmlApostrophe::kKeep, marked), "x" + keep + keep + "y") << b;
      EXPECT_EQ(Escaped(text, HtmlApostrophe::kEscape, marked), "x" + escape + escape + "y") << b;
    }
  }
}

// Runs longer than a scan block, with the byte to escape on either side of
// the block edges, and texts that begin or end with one.
TEST(HtmlEscapeTest, EscapesAtBlockEdgesAndEnds) {
  for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200}) {
    for (size_t at = 0; at <= length; ++at) {
      std::string text(length, 'a');
      text.insert(at, "<");
      const std::string expected = std::string(at, 'a') + "&lt;" + std::string(length - at, 'a');
      EXPECT_EQ(Escaped(text, HtmlApostrophe::kEscape, false), expected) << length << " " << at;
      EXPECT_EQ(Escaped(text, HtmlApostrophe::kKeep, true), expected) << length << " " << at;
    }
  }
}

// Marked references become "&#x...;" in any place, next to one another or
// to text to escape; a mark that does not start a whole reference drops
// the mark alone, and a lone first byte of the mark is plain text.
TEST(HtmlEscapeTest, MarkedReferencesAnywhere) {
  const std::string m = kCharRefMark;
  const struct {
    std::string text;
    std::string html;
  } cases[] = {
      {m + "E9;", "&#xE9;"},
      {"a" + m + "3042;" + m + "1F338;b", "a&#x3042;&#x1F338;b"},
      {"<" + m + "26;>", "&lt;&#x26;&gt;"},
      {m + "00000A;", "&#xA;"},
      {m + "0;", "&#x0;"},
      {m + "10FFFF;", "&#x10FFFF;"},
      {m + "110000;", "110000;"},
      {m + "1234567;", "1234567;"},
      {m + "e9;", "e9;"},
      {m + "E9", "E9"},
      {"end" + m, "end"},
      {m + m + "41;", "&#x41;"},
      {"a\x7F"
       "b\x7F",
       "a\x7F"
       "b\x7F"},
      {"\x7F" + m + "41;'", "\x7F&#x41;&#39;"},
      {std::string(40, 'z') + m + "41;" + std::string(40, '&'), std::string(40, 'z') + "&#x41;" +
                                                                    [] {
                                                                      std::string s;
                                                                      for (int i = 0; i < 40; ++i)
                                                                        s += "&amp;";
                                                                      return s;
                                                                    }()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Escaped(c.text, HtmlApostrophe::kEscape, true), c.html) << c.html;
  }
  // Unmarked text keeps the mark's bytes as they are.
  EXPECT_EQ(Escaped(m + "41;", HtmlApostrophe::kEscape, false), m + "41;");
}

TEST(HtmlEscapeTest, NullTextAppendsNothing) {
  std::string out = "before";
  AppendEscapedHtml(nullptr, out);
  AppendEscapedMarkedHtml(nullptr, out);
  EXPECT_EQ(out, "before");
}

}  // namespace
