// CAutoLinkFilter: which URLs and addresses of a line become links, where each
// ends, and how the mail link's script argument is built.
#include "mail/mime/auto_link_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/mail/mime/filter_recorder.h"

namespace {

using codectest::FilterRecorder;

std::string Linked(const std::string& line) {
  FilterRecorder sink;
  CAutoLinkFilter filter(&sink);
  filter.WriteText(line.c_str());
  EXPECT_EQ(sink.calls.size(), 1u) << "one text per line";
  return sink.Joined();
}

std::string Web(const std::string& url) {
  return "<A href=\"" + url + "\" target=\"_blank\">" + url + "</A>";
}

std::string Mail(const std::string& argument, const std::string& text) {
  return "<A href=\"JavaScript:WinOpenWriteMail('" + argument + "')\">" + text + "</A>";
}

struct LinkCase {
  const char* name;
  std::string line;
  std::string expected;
};

class AutoLinkCases : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AutoLinkCases, ConvertsTheLine) {
  EXPECT_EQ(Linked(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, AutoLinkCases,
    ::testing::Values(
        LinkCase{"EscapedQueryStaysOneLink", "see http://ex.com/a?x=1&amp;y=2 now",
                 "see " + Web("http://ex.com/a?x=1&amp;y=2") + " now"},
        LinkCase{"FullStopEndsTheSentence", "at http://ex.com/.",
                 "at " + Web("http://ex.com/") + "."},
        LinkCase{"FragmentCutsTheUrl", "http://ex.com/p#top", Web("http://ex.com/p") + "#top"},
        LinkCase{"SchemesIgnoreCase", "HTTPS://ex.com and ftp://ftp.ex.org/pub",
                 Web("HTTPS://ex.com") + " and " + Web("ftp://ftp.ex.org/pub")},
        LinkCase{"SchemeAtTheEndOfAWord", "xhttp://ex.com", "x" + Web("http://ex.com")},
        LinkCase{"BareSchemesStayText", "mailto: and http:// and https://",
                 "mailto: and http:// and https://"},
        LinkCase{"OtherSchemesStayText", "javascript:alert(1) file:///etc/passwd",
                 "javascript:alert(1) file:///etc/passwd"},
        LinkCase{"EntitiesAroundAnAddress", "&lt;taro@ex.jp&gt;",
                 "&lt;" + Mail("taro@ex.jp", "taro@ex.jp") + "&gt;"},
        LinkCase{"QuotedAddress", "&quot;hanako@ex.jp&quot;",
                 "&quot;" + Mail("hanako@ex.jp", "hanako@ex.jp") + "&quot;"},
        LinkCase{"UrlInsideATagIsLeft", "<a href=\"http://ex.com/\">x</a>",
                 "<a href=\"http://ex.com/\">x</a>"},
        LinkCase{"QuotedUrlInText", "\"http://ex.com/\" <b>",
                 "\"" + Web("http://ex.com/") + "\" <b>"},
        LinkCase{"ParenthesesClose", "(http://ex.com/a)", "(" + Web("http://ex.com/a") + ")"},
        LinkCase{"DoubleByteCharacterEndsUrl", "http://ex.com/\x82\xA0",
                 Web("http://ex.com/") + "\x82\xA0"},
        LinkCase{"NoLocalPartNoLink", "@ex.com and a@", "@ex.com and a@"},
        LinkCase{"MailtoLink", "mailto:jiro@ex.jp", Mail("jiro@ex.jp", "mailto:jiro@ex.jp")},
        LinkCase{"QuoteInLocalPartIsEscaped", "o'brien@ex.com",
                 Mail("o\\x27brien@ex.com", "o'brien@ex.com")},
        LinkCase{"JapaneseSubjectBelongsToMailto", "mailto:a@ex.jp?subject=\x82\xA0\x82\xA2 x",
                 Mail("a@ex.jp?subject=\\u3042\\u3044", "mailto:a@ex.jp?subject=\x82\xA0\x82\xA2") +
                     " x"},
        LinkCase{
            "AmpersandOfMailtoIsOneByte", "mailto:a@ex.jp?cc=b@ex.jp&amp;subject=x",
            Mail("a@ex.jp?cc=b@ex.jp\\x26subject=x", "mailto:a@ex.jp?cc=b@ex.jp&amp;subject=x")}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The page's script receives the address through a JavaScript: URL, whose
// percent escapes the browser decodes before the script runs: an address that
// smuggles "%27" must not be able to close the string.
TEST(AutoLinkFilterTest, MailLinkArgumentCannotLeaveTheString) {
  const std::string out = Linked("a%27-alert`1`-%27@ex.com");
  const size_t open = out.find("WinOpenWriteMail('");
  ASSERT_NE(open, std::string::npos);
  const size_t start = open + 18;
  const std::string argument = out.substr(start, out.find("')", start) - start);
  EXPECT_EQ(argument, "a\\x2527-alert\\x601\\x60-\\x2527@ex.com");
  EXPECT_EQ(argument.find_first_of("%'`\"<>&"), std::string::npos);
}

// A megabyte line of many links, or of one long local part, is converted in
// one pass, not once per link. A pass per link would take a minute or more
// here; the bound leaves room for a machine busy with other builds.
TEST(AutoLinkFilterTest, LongLinesStayLinear) {
  std::string many;
  while (many.size() < (1 << 20)) many += "\"http://ex.com/\" (a@b.c) ";
  const std::string local = std::string(1 << 20, 'a') + "@ex.com";
  const std::string* lines[] = {&many, &local};
  for (const std::string* line : lines) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = Linked(*line);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              10.0);
    EXPECT_GT(out.size(), line->size());
  }
}

TEST(AutoLinkFilterTest, FindSchemeStartNeedsRoomAndMailFlag) {
  const char text[] = "xmailto:";
  const char* colon = text + 7;
  EXPECT_EQ(FindSchemeStart(colon, 7, true), text + 1);
  EXPECT_EQ(FindSchemeStart(colon, 7, false), nullptr);
  EXPECT_EQ(FindSchemeStart(colon, 5, true), nullptr);
  // "http" whose 'h' is the trail byte of a double-byte character is no scheme.
  const char kanji[] = "\x82hhttp:";
  EXPECT_EQ(FindSchemeStart(kanji + 6, 6, false), kanji + 2);
  const char trail[] = "\x82http:";
  EXPECT_EQ(FindSchemeStart(trail + 5, 5, false), nullptr);
}

TEST(AutoLinkFilterTest, FindMailStartStopsAtDelimitersAndEntities) {
  const char text[] = "to: (a.b+c@x";
  EXPECT_STREQ(FindMailStart(text, text + 10), "a.b+c@x");
  const char entity[] = "&nbsp;user@x";
  EXPECT_STREQ(FindMailStart(entity, entity + 10), "user@x");
  const char kanji[] = "\x82\xA0q@x";  // a double-byte character is not part of it
  EXPECT_STREQ(FindMailStart(kanji, kanji + 3), "q@x");
}

}  // namespace
