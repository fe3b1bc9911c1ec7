#include "web/percent_u_rewrite.h"

#include <gtest/gtest.h>

TEST(PercentURewriteTest, RewritesCompleteEscapesOnly) {
  struct Case {
    const char* query;
    std::string expected;
  } cases[] = {
      {"Text=%u3042", "Text=\x82\xa0"},
      {"%U30A2%u30a2", "\x83\x41\x83\x41"},
      {"a%u0041b", "aAb"},
      {"%u8868", "\x95\x5c"},  // trail byte 0x5C stays as it is
      // Characters the query syntax would read reach the handler as such.
      {"%u0025%u0026%u003D%u002b%u003F", "%25%26%3D%2B%3F"},
      // No best fit: unmappable units and lone surrogates become '?'.
      {"%u00A5%uD800", "%3F%3F"},
      // A NUL stays an escape: the binding refuses it rather than cut the value.
      {"x%u0000y", "x%00y"},
      // Incomplete or foreign escapes are left for the decoder.
      {"%u304", "%u304"},
      {"%u30G2", "%u30G2"},
      {"%41%7e", "%41%7e"},
      {"end%", "end%"},
      {"end%u", "end%u"},
      {"%%u3042", "%\x82\xa0"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(RewritePercentU(c.query), c.expected);
  }
}
