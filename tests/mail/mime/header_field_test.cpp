/*
 * Tests CMailHeaderField. Fields are parsed from folded lines by CMailMessage, then stored,
 * unfolded and written back. The stored value keeps each fold as white space, with a lone blank
 * becoming a TAB. GetValue shows each run as one blank, while SplitLines, Write and WriteDecoded
 * cut at it. Further tables cover how GetParameter matches names by prefix and ignoring case, and
 * how GetToken drops empty tokens.
 */
#include "mail/mime/header_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity_test_support.h"
#include "mail/mime/mail_message.h"

namespace {

using mimetest::RecordingSink;

// A field as the parser builds it from its lines.
CMailHeaderField* ParseField(CMailMessage& message, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) message.AddLine(line);
  // The empty line ends the header, so the field is complete before GetHeaderAt(0) reads it. Null
  // is returned when no field was parsed.
  message.AddLine("");
  return message.GetHeaderCount() ? message.GetHeaderAt(0) : nullptr;
}

// Unfolding takes out the line breaks only: each fold reads as a blank.
TEST(HeaderField, FoldedValueReadsWithABlankForEachFold) {
  CMailMessage message;
  CMailHeaderField* field = ParseField(message, {"Subject:  \ta", " b", "\t\tc"});
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetName(), "Subject");
  // Leading blanks after the colon are dropped. The " b" fold is stored as TAB b, and the two TABs
  // before c stay as they are.
  EXPECT_EQ(field->GetStoredValue(), "a\tb\t\tc");
  CString value;
  field->GetValue(value);
  EXPECT_EQ(value, "a b c");
  std::vector<std::string> segments;
  // SplitLines cuts at each run of TABs, giving one segment per folded line.
  field->SplitLines(segments);
  EXPECT_EQ(segments, (std::vector<std::string>{"a", "b", "c"}));
  RecordingSink sink;
  field->Write(&sink);
  // Write puts the name before the first segment and a blank before each later one, one text per
  // line with no line end.
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"Subject: a", " b", " c"}));
}

TEST(HeaderField, OwnTabSplitsLikeAFoldAndReadsAsABlank) {
  CMailHeaderField field("X-Tab", "a\tb");
  RecordingSink sink;
  field.Write(&sink);
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"X-Tab: a", " b"}));
  CString value;
  field.GetValue(value);
  EXPECT_EQ(value, "a b");
}

TEST(HeaderField, EmptyValueWritesNothing) {
  CMailHeaderField field("X-Empty", "");
  RecordingSink sink;
  field.Write(&sink);
  field.WriteDecoded(&sink);
  // With an empty value, neither writer emits even the field name.
  EXPECT_TRUE(sink.texts.empty());
}

TEST(HeaderField, WriteDecodedDecodesEachSegment) {
  // "あ" in ISO-2022-JP, base64-encoded; it is 0x82 0xA0 in Shift_JIS.
  CMailHeaderField field("Subject", "=?ISO-2022-JP?B?GyRCJCIbKEI=?=\tx");
  RecordingSink sink;
  field.WriteDecoded(&sink);
  // The TAB still splits the value; the encoded word is decoded inside its own segment only.
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"Subject: \x82\xA0", " x"}));
}

struct ParameterCase {
  const char* name;
  const char* value;
  const char* parameter;
  bool found;
  const char* expected;
};

class HeaderParameterCases : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(HeaderParameterCases, GetParameter) {
  const ParameterCase& c = GetParam();
  CMailHeaderField field("Content-Type", c.value);
  std::string out = "unchanged";
  // On a miss, out keeps "unchanged". On a hit it is overwritten, even with an empty value.
  EXPECT_EQ(field.GetParameter(c.parameter, out), c.found);
  EXPECT_EQ(out, c.expected);
}

// Worked rows: "name" first matches inside the type "application/name-list" and gives an empty
// value. "filename" matches "filename*0=x" and gives x. An unquoted '/' ends a value, so "a/b"
// gives a, while a quoted '/' or ';' is kept.
INSTANTIATE_TEST_SUITE_P(
    Parameters, HeaderParameterCases,
    ::testing::Values(
        ParameterCase{"QuotedSlashDoesNotSplit", "multipart/mixed; boundary=\"=_x/y\"", "boundary",
                      true, "=_x/y"},
        ParameterCase{"NameIgnoresCase", "text/plain; CHARSET=iso-2022-jp", "charset", true,
                      "iso-2022-jp"},
        ParameterCase{"EmptyAfterEquals", "text/plain; charset=", "charset", true, ""},
        ParameterCase{"EmptyQuotes", "text/plain; charset=\"\"", "charset", true, ""},
        ParameterCase{"PrefixMatchFindsEarlierToken", "application/name-list; name=x", "name", true,
                      ""},
        ParameterCase{"PrefixMatchTakesExtendedName", "attachment; filename*0=x", "filename", true,
                      "x"},
        ParameterCase{"BareWordIsFound", "attachment; filename=a", "attachment", true, ""},
        ParameterCase{"QuotedSemicolonKept", "attachment; filename=\"a;b.txt\"", "filename", true,
                      "a;b.txt"},
        ParameterCase{"BlanksAndQuoteAfterEqualsSkipped", "x; name= \" a b\"", "name", true, "a b"},
        ParameterCase{"InnerQuoteEndsValue", "x; name=\"a\"b\"", "name", true, "a"},
        ParameterCase{"UnquotedSlashSplits", "x; name=a/b", "name", true, "a"},
        ParameterCase{"LongerNameNotFound", "text/plain; charset=x", "charset-and-more", false,
                      "unchanged"},
        ParameterCase{"EmptyValueHasNoParameter", "", "charset", false, "unchanged"}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) { return info.param.name; });

// Tokens are cut at '/' and ';' and trimmed of blanks. The empty token between the two ';' is
// skipped, so "charset=x" is index 2. Index 3 and -1 fail.
TEST(HeaderField, TokensDropBlankOnesAndTrimSpaces) {
  CMailHeaderField field("Content-Type", " text / plain; ;charset=x ");
  std::string token;
  ASSERT_TRUE(field.GetToken(0, token));
  EXPECT_EQ(token, "text");
  ASSERT_TRUE(field.GetToken(1, token));
  EXPECT_EQ(token, "plain");
  ASSERT_TRUE(field.GetToken(2, token));
  EXPECT_EQ(token, "charset=x");
  EXPECT_FALSE(field.GetToken(3, token));
  EXPECT_FALSE(field.GetToken(-1, token));
}

// The boundary sits on a folded line, so it is found only because GetParameter reads the unfolded
// value.
TEST(HeaderField, TokensComeFromTheUnfoldedValue) {
  CMailMessage message;
  CMailHeaderField* field =
      ParseField(message, {"Content-Type: multipart/mixed;", "\tboundary=\"abc\""});
  std::string boundary;
  ASSERT_TRUE(field->GetParameter("boundary", boundary));
  EXPECT_EQ(boundary, "abc");
}

}  // namespace
