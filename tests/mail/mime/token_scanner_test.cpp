/*
 * Tests two token scanners that walk a text over a set of delimiter characters: Advance steps to
 * the next token, Token gives the current one, and the walk ends when the scanner equals a
 * default-constructed one. The plain scanner treats runs of delimiters as one separator and skips
 * leading and trailing ones; the quote-aware scanner keeps delimiters inside double quotes.
 * TokenStart and TokenEnd give positions, and equality compares those positions, not the texts.
 */
#include "mail/mime/token_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ScanCase {
  const char* name;
  std::string text;
  std::string delimiters;
  bool quoteAware;
  std::vector<std::string> tokens;
};

std::vector<std::string> Scan(const ScanCase& c) {
  std::vector<std::string> tokens;
  if (c.quoteAware) {
    for (CQuotedTokenScanner s(c.text, c.delimiters); s != CQuotedTokenScanner(); s.Advance()) {
      tokens.push_back(s.Token());
    }
  } else {
    for (CTokenScanner s(c.text, c.delimiters); s != CTokenScanner(); s.Advance()) {
      tokens.push_back(s.Token());
    }
  }
  return tokens;
}

class TokenScannerCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TokenScannerCases, YieldsTokens) {
  EXPECT_EQ(Scan(GetParam()), GetParam().tokens);
}

// Each case's name becomes its test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Scanner, TokenScannerCases,
    ::testing::Values(
        ScanCase{"RunsOfDelimitersAreOneSeparator", "\t\ta\t\tb\t", "\t", false, {"a", "b"}},
        ScanCase{"EmptyTextHasNoToken", "", ";", false, {}},
        ScanCase{"OnlyDelimitersHaveNoToken", ";;;", ";", false, {}},
        ScanCase{"EmptyDelimiterSetGivesWholeText", "a;b c", "", false, {"a;b c"}},
        ScanCase{"PlainScannerIgnoresQuotes", "a;\"b;c\"", ";", false, {"a", "\"b", "c\""}},
        ScanCase{"QuotedDelimiterDoesNotSplit", "a;\"b;c\";d", ";", true, {"a", "\"b;c\"", "d"}},
        ScanCase{"UnbalancedQuoteRunsToEnd", "a;\"b;c", ";", true, {"a", "\"b;c"}},
        // 0x95 0x5C is one double-byte character whose trail byte is a backslash.
        ScanCase{"TrailByteIsNoDelimiter", "\x95\\\\x", "\\", false, {"\x95\\", "x"}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

TEST(TokenScanner, PositionsAndPostAdvance) {
  CTokenScanner s("ab;cd", ";");
  EXPECT_EQ(s.TokenStart(), 0);
  EXPECT_EQ(s.TokenEnd(), 2);
  // PostAdvance returns a copy of the scanner as it was before advancing.
  CTokenScanner before = s.PostAdvance();
  EXPECT_EQ(before.Token(), "ab");
  EXPECT_EQ(s.Token(), "cd");
  EXPECT_EQ(s.TokenStart(), 3);
  EXPECT_EQ(s.TokenEnd(), -1);  // ran to the end of the text
  EXPECT_NE(s, CTokenScanner());
  s.Advance();
  EXPECT_EQ(s, CTokenScanner());
  s.Advance();  // stays in the end state
  EXPECT_EQ(s, CTokenScanner());
}

TEST(TokenScanner, EqualityComparesPositionsNotTexts) {
  // Both scanners sit on a token from 0 to 2, so they compare equal; in ";ab" the leading
  // delimiter is skipped and the token starts at 1.
  EXPECT_EQ(CTokenScanner("ab;x", ";"), CTokenScanner("cd;y", ";"));
  EXPECT_NE(CTokenScanner("ab", ";"), CTokenScanner(";ab", ";"));
}

}  // namespace
