#include "base/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Items(const CStringList& list) {
  std::vector<std::string> items;
  for (const CString& s : list) items.push_back(s.str());
  return items;
}

// "表" ends in 0x5C, "ソ" likewise.
const std::string kHyo = "\x95\x5c";

}  // namespace

TEST(TextUtilsTest, SplitToList) {
  struct Case {
    std::string text;
    char separator;
    bool trim;
    bool quoted;
    std::vector<std::string> items;
  } cases[] = {
      {"a, b, ,a", ',', true, false, {"a", "b"}},
      {"a, b, ,a", ',', false, false, {"a", " b", " "}},
      {"x&&y&x&", '&', false, false, {"x", "y"}},
      {"A,a", ',', true, false, {"A", "a"}},  // repeats compare exactly
      {kHyo + "\\b", '\\', false, false, {kHyo, "b"}},
      {"\"Doe, J\" <j@x>, k@x,k@x", ',', true, true, {"\"Doe, J\" <j@x>", "k@x"}},
      {"\"a,b", ',', false, true, {"\"a,b"}},
      // A quoted pair neither ends the quote nor cuts.
      {"\"a \\\"b, c\\\"\" <d@x>, e@x", ',', true, true, {"\"a \\\"b, c\\\"\" <d@x>", "e@x"}},
      {"\"Doe, J\" <j@x>", ',', true, false, {"\"Doe", "J\" <j@x>"}},
      {"", ',', true, false, {}},
  };
  for (const Case& c : cases) {
    CStringList list;
    if (c.quoted) {
      SplitQuotedToList(c.text.c_str(), list, c.separator, c.trim);
    } else {
      SplitToList(c.text.c_str(), list, c.separator, c.trim);
    }
    EXPECT_EQ(Items(list), c.items) << c.text;
  }
}

// Attachment files and their names pair by position: a repeat must stay.
TEST(TextUtilsTest, SplitKeepingRepeats) {
  CStringList list;
  SplitToListKeepingRepeats("a.txt\n\nb\na.txt\n", list, '\n', false);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a.txt", "b", "a.txt"}));
}

TEST(TextUtilsTest, SplitAppendsToWhatTheListHolds) {
  CStringList list;
  list.AddTail("b");
  SplitToList("a,b,c", list, ',', true);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"b", "a", "c"}));
}

TEST(TextUtilsTest, FindNoCaseAndEscapeLinkUrl) {
  EXPECT_EQ(FindNoCase("Content-Type: text", "TYPE"), 8);
  EXPECT_EQ(FindNoCase("abc", "d"), -1);
  EXPECT_EQ(FindNoCase("\x82\x61", "\x82\x41"), -1);  // trail bytes are no letters
  EXPECT_EQ(FindNoCase((kHyo + "\\A").c_str(), "\\a"), 2);

  CString url("../users/a b/#1 x.gif");
  EscapeLinkUrl(url);
  EXPECT_EQ(url, "../users/a%20b/%231%20x.gif");
  // '%' goes first, or the escapes just made would be escaped again.
  CString query("../c/50%?x#y.txt");
  EscapeLinkUrl(query);
  EXPECT_EQ(query, "../c/50%25%3Fx%23y.txt");
}
