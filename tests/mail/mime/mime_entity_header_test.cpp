// Header look-ups of CMimeEntity and the values it caches from them.
#include <gtest/gtest.h>

#include <string>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"

namespace {

using mimetest::Feed;

// Each case's name becomes the suffix of the generated test name, and header may hold several
// header lines separated by "\n".
struct PriorityCase {
  const char* name;
  const char* header;
  int priority;
};

class PriorityCases : public ::testing::TestWithParam<PriorityCase> {};

// The blank line after the given header ends it, so the header is complete before GetPriority
// reads it.
TEST_P(PriorityCases, GetPriority) {
  CMimeEntity message;
  Feed(message, std::string(GetParam().header) + "\n\nbody\n");
  EXPECT_EQ(message.GetPriority(), GetParam().priority);
}

// The expectations keep the result in 1..5: 0 and every negative number give 1, and 9 gives 5.
// Numbers too large for any integer type saturate rather than wrap. A minus sign with no digits
// gives 1. A leading number is read even with text after it. When X-Priority has no number,
// X-MSMail-Priority is used, and its name matches in any case. Without any usable value the
// priority is 3.
INSTANTIATE_TEST_SUITE_P(
    Priority, PriorityCases,
    ::testing::Values(PriorityCase{"LeadingNumber", "X-Priority: 3 (Normal)", 3},
                      PriorityCase{"ZeroIsHighest", "X-Priority: 0", 1},
                      PriorityCase{"NineIsLowest", "X-Priority: 9", 5},
                      PriorityCase{"Negative", "X-Priority: -7", 1},
                      PriorityCase{"HugeNumber", "X-Priority: 98765432109876543210", 5},
                      PriorityCase{"HugeNegative", "X-Priority: -98765432109876543210", 1},
                      PriorityCase{"MinusWithoutDigits", "X-Priority: -x", 1},
                      PriorityCase{"WordFallsToMsmail", "X-Priority: high\nX-Msmail-Priority: LOW",
                                   5},
                      PriorityCase{"MsmailHigh", "X-MSMail-Priority: High", 1},
                      PriorityCase{"WordAloneIsNormal", "X-Priority: high", 3},
                      PriorityCase{"NoneIsNormal", "Subject: x", 3}),
    [](const ::testing::TestParamInfo<PriorityCase>& info) { return info.param.name; });

// Only the value RO, in either case, gives 1. "R" alone, "ROx" with trailing text, and a missing
// Status header all give 0.
TEST(MimeEntityHeaders, ReadStatusIsExactlyRO) {
  const struct {
    const char* header;
    int state;
  } cases[] = {{"Status: R", 0},
               {"Status: ro", 1},
               {"Status: RO", 1},
               {"Status: ROx", 0},
               {"Subject: none", 0}};
  for (const auto& c : cases) {
    CMimeEntity message;
    Feed(message, std::string(c.header) + "\n\n");
    EXPECT_EQ(message.GetReadStatus(), c.state) << c.header;
  }
}

// The field name is matched without regard to case. The two encoded words on the folded line
// decode into one value placed side by side, so the fold between them adds no space.
TEST(MimeEntityHeaders, HeaderValueIsDecodedAndUnfolded) {
  CMimeEntity message;
  Feed(message, "Subject: =?iso-2022-jp?B?GyRCJCIbKEI=?=\n =?ISO-2022-JP?B?GyRCJCIbKEI=?=\n\n");
  CString subject;
  ASSERT_TRUE(message.GetHeaderValue("subject", subject));
  EXPECT_EQ(subject, "\x82\xA0\x82\xA0");
  // On a failed look-up, GetHeaderValue returns false and leaves the output argument as it was.
  CString missing("kept");
  EXPECT_FALSE(message.GetHeaderValue("X-Missing", missing));
  EXPECT_EQ(missing, "kept");
}

TEST(MimeEntityHeaders, DateFallsBackToResentDate) {
  CMimeEntity dated;
  Feed(dated, "Date: Tue, 15 Jun 2004 10:20:30 +0900\n\n");
  ASSERT_NE(dated.GetDate(), nullptr);
  // At +0900, 10:20:30 local time is 01:20:30 UT, so this header and the Resent-Date below give
  // the same instant.
  EXPECT_EQ(*dated.GetDate(), 1087262430);  // 01:20:30 UT

  // With no Date header, Resent-Date is read instead, and it may lack the weekday.
  CMimeEntity resent;
  Feed(resent, "Resent-Date: 15 Jun 2004 01:20:30 GMT\n\n");
  ASSERT_NE(resent.GetDate(), nullptr);
  EXPECT_EQ(*resent.GetDate(), 1087262430);

  // An unreadable Date gives a null pointer, not a zero time and not a fallback.
  CMimeEntity unreadable;
  Feed(unreadable, "Date: someday\n\n");
  EXPECT_EQ(unreadable.GetDate(), nullptr);
}

// Type and subtype keep their written case and stop at the "/" and the ";".
TEST(MimeEntityHeaders, ContentTypeTokens) {
  CMimeEntity message;
  Feed(message, "Content-Type: Text/HTML; charset=x\n\n");
  EXPECT_EQ(message.GetContentType(), "Text");
  EXPECT_EQ(message.GetContentSubtype(), "HTML");
  // With no Content-Type, the type is empty and the field pointer is null, rather than a default
  // type.
  CMimeEntity untyped;
  Feed(untyped, "Subject: x\n\n");
  EXPECT_EQ(untyped.GetContentType(), "");
  EXPECT_EQ(untyped.GetContentTypeField(), nullptr);
}

}  // namespace
