// The mail-HTML sanitiser: what survives of hostile HTML, what harmless HTML
// keeps, and that hostile nesting cannot make the parser crawl.
#include "mail/mime/html_sanitizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "mail/mime/html_sanitize_filter.h"
#include "tests/mail/mime/filter_recorder.h"

namespace {

// The message's cache folder, and one part whose Content-ID is known.
class TestPolicy : public CHtmlLinkPolicy {
 public:
  // The cache folder given here decides which plain paths survive: in OwnCacheFiles a path inside
  // it is kept, while one that climbs out through ".." or names the sibling folder "70" is
  // dropped.
  TestPolicy() : CHtmlLinkPolicy("../users/u/cache/inbox/7") {}

 protected:
  // Only the Content-ID "img1@x" resolves. Any other id answers false, and the whole img is then
  // dropped, as "CID:%3Cother@x%3E" shows in OwnCacheFiles.
  bool ResolveContentId(const std::string& id, std::string& url) override {
    if (id != "img1@x") return false;
    url = "../users/u/cache/inbox/7/2/a.png";
    return true;
  }
};

// A fresh policy and an empty output for each call. Passing pointer and length keeps raw Shift_JIS
// bytes and other non-ASCII input intact.
std::string Sanitized(const std::string& html) {
  TestPolicy policy;
  std::string out;
  SanitizeMailHtml(html.data(), html.size(), policy, out);
  return out;
}

// The name becomes the test's suffix through the naming lambdas, so gtest needs it to be letters,
// digits and underscores only, and unique within each instantiation.
struct SanitizeCase {
  const char* name;
  std::string html;
  std::string expected;
};

class SanitizeCases : public ::testing::TestWithParam<SanitizeCase> {};

// The comparison is exact, so attribute order, the quoting of values, entity forms such as "&#58;"
// for a colon, and tags inserted by parsing such as tbody all count.
TEST_P(SanitizeCases, WritesOnlyWhatIsAllowed) {
  EXPECT_EQ(Sanitized(GetParam().html), GetParam().expected);
}

// Each surviving link gets these two attributes, in this order, in place of any target or rel it
// had: target=_self, target=_top and rel=opener in the inputs are all gone.
const char kLinkTail[] = " target=\"_blank\" rel=\"noopener noreferrer\"";

// Dropping differs by element: script, style, frames, buttons and the like lose their content,
// while form and unknown elements lose only their tags. A link whose href is refused stays as a
// bare "<a>" around its text.
INSTANTIATE_TEST_SUITE_P(
    Hostile, SanitizeCases,
    ::testing::Values(
        SanitizeCase{"Script", "a<script>alert(1)</script>b<SCRIPT src=x></SCRIPT>", "ab"},
        SanitizeCase{"EventHandlers", "<b onclick=\"x()\" onmouseover=y>t</b><body onload=z>u",
                     "<b>t</b>u"},
        SanitizeCase{"ImageWithOnerror", "<img src=x onerror=alert(1)>", ""},
        SanitizeCase{"RemoteImageLeavesItsAltText",
                     "<img src=\"http://ex.com/a.png\" onerror=\"alert(1)\" alt=\"A\">", "A"},
        SanitizeCase{"JavascriptLinks",
                     "<a href=\"javascript:alert(1)\">1</a><a href=\" JaVaScRiPt&#58;x\">2</a>"
                     "<a href=\"java&#9;script:x\">3</a><a href=\"vbscript:x\">4</a>",
                     "<a>1</a><a>2</a><a>3</a><a>4</a>"},
        SanitizeCase{"DataUrls",
                     "<img src=\"data:image/png;base64,AAAA\"><a "
                     "href=\"data:text/html,<script>alert(1)</script>\">d</a>",
                     "<a>d</a>"},
        SanitizeCase{"StyleThatLoads",
                     "<p style=\"color:red; background:url(http://ev/x)\">t</p>"
                     "<div style=\"width:expression(alert(1))\">u</div>"
                     "<span style=\"position:fixed;top:0;font-weight:bold\">v</span>",
                     "<p style=\"color&#58; red;\">t</p><div>u</div>"
                     "<span style=\"font-weight&#58; bold;\">v</span>"},
        SanitizeCase{"StyleSheet", "<style>body{background:url(http://ev)}</style>x", "x"},
        SanitizeCase{"Frames", "<iframe src=\"http://ev\">fallback</iframe><frameset></frameset>x",
                     "x"},
        SanitizeCase{"Srcdoc",
                     "<iframe srcdoc=\"&lt;script&gt;alert(1)&lt;/script&gt;\"></iframe>y", "y"},
        SanitizeCase{"Form", "<form action=\"http://ev\"><input name=q><button>Go</button>t</form>",
                     "t"},
        SanitizeCase{"MetaRefreshBaseLink",
                     "<meta http-equiv=\"refresh\" content=\"0;url=http://ev\"><base "
                     "href=\"http://ev/\"><link rel=stylesheet href=\"http://ev/s.css\">x",
                     "x"},
        SanitizeCase{"ObjectEmbedSvg",
                     "<object data=x>o</object><embed src=x><svg><script>alert(1)</script></svg>"
                     "<math><mi>m</mi></math>x",
                     "x"},
        // A lone lead byte must not carry the quote after it past the escaping:
        // a Shift_JIS page decoder gives that quote back as markup.
        SanitizeCase{"StrayLeadByteKeepsQuoteEscaped",
                     "<a href='http://x.jp/\x82\" onmouseover=alert(1)'>x</a>",
                     std::string("<a href=\"http&#58;//x.jp/\x82&quot; onmouseover=alert(1)\"") +
                         kLinkTail + ">x</a>"},
        SanitizeCase{"Comments", "<!-- <script>x</script> -->y<!--->z", "yz"},
        SanitizeCase{"CommandUrlsOfOurOwn",
                     "<img src=\"http://host/bin/QnPull?RemoveMail\"><img "
                     "src=\"../bin/qnpull?x\"><a href=\"https://h/bin/q%6Epost\">p</a>",
                     "<a>p</a>"}),
    [](const ::testing::TestParamInfo<SanitizeCase>& info) {
      // The case's name becomes the suffix of the generated test's name.
      return std::string(info.param.name);
    });

// Whatever loads with the page would tell the sender that the mail was read.
INSTANTIATE_TEST_SUITE_P(
    NetworkLoads, SanitizeCases,
    ::testing::Values(
        SanitizeCase{"UpperCaseScheme", "<IMG SRC=\"HTTPS://ex.com/a.png\" ALT=\"Logo\">", "Logo"},
        SanitizeCase{"EntitiesInScheme",
                     "<img src=\"h&#116;tp&#x3A;//ex.com/a.png\" alt=\"x &amp; <y>\">",
                     "x &amp; &lt;y&gt;"},
        SanitizeCase{"ProtocolRelative", "<img src=\"//ex.com/x.png\" alt=p><img src=//ex.com/y>",
                     "p"},
        SanitizeCase{"LeadingBlanks", "<img src=\" \thttp://ex.com/t.gif\" width=1 height=1>", ""},
        SanitizeCase{"Srcset",
                     "<img src=\"cid:img1@x\" srcset=\"http://ex.com/a.png 2x\">"
                     "<img srcset=\"https://ex.com/b.png\" alt=\"b\">",
                     "<img src=\"../users/u/cache/inbox/7/2/a.png\">b"},
        SanitizeCase{"DataImage", "<img src=\"data:image/png;base64,AAAA\" alt=\"d\">", "d"},
        SanitizeCase{"BackgroundAttributes",
                     "<table background=\"http://ex.com/bg.png\"><tr>"
                     "<td background=\"//ex.com/b.gif\">c</td>"
                     "<td background=\"HTTP://ex.com/c.gif\">d</td></tr></table>",
                     "<table><tbody><tr><td>c</td><td>d</td></tr></tbody></table>"},
        SanitizeCase{"StyleUrls",
                     "<p style=\"background-image:url('http://ev/x');color:red\">t</p>"
                     "<p style='background:URL(\"//ev/x\")'>u</p>"
                     "<p style=\"background:u\\72l(http://ev/x)\">v</p>"
                     "<p style=\"list-style:url(&quot;https://ev/x&quot;)\">w</p>",
                     "<p style=\"color&#58; red;\">t</p><p>u</p><p>v</p><p>w</p>"},
        SanitizeCase{"StyleElementImport",
                     "<style>@import \"http://ev/s.css\";</style><STYLE>p{background:url(//ev)}"
                     "</STYLE>x",
                     "x"},
        SanitizeCase{"LinksStillOpenInANewTab",
                     "<A HREF=\"HTTPS://ex.com/p\" target=_self rel=opener>x</A>",
                     std::string("<a href=\"HTTPS&#58;//ex.com/p\"") + kLinkTail + ">x</a>"},
        SanitizeCase{"OwnBackground",
                     "<table background=\"cid:img1@x\"><tr><td>c</td></tr></table>",
                     "<table background=\"../users/u/cache/inbox/7/2/a.png\"><tbody><tr><td>c</td>"
                     "</tr></tbody></table>"}),
    [](const ::testing::TestParamInfo<SanitizeCase>& info) {
      // The case's name becomes the suffix of the generated test's name.
      return std::string(info.param.name);
    });

// Harmless markup is written back normalised: tags lower-cased, values quoted, class and id
// dropped, "&eacute;" turned into "&#233;", and "@" in a mailto link written as "&#64;".
INSTANTIATE_TEST_SUITE_P(
    Harmless, SanitizeCases,
    ::testing::Values(
        SanitizeCase{"Formatting", "<B>bold</B> & <i>it</i><br>",
                     "<b>bold</b> &amp; <i>it</i><br>"},
        SanitizeCase{"Links",
                     "<a href=\"https://ex.com/?a=1&amp;b=2\" target=_top>x</a><a "
                     "href=\"mailto:a@b.jp\">m</a>",
                     std::string("<a href=\"https&#58;//ex.com/?a=1&amp;b=2\"") + kLinkTail +
                         ">x</a><a href=\"mailto&#58;a&#64;b.jp\"" + kLinkTail + ">m</a>"},
        SanitizeCase{"TableAttributes",
                     "<table border=1 class=c id=i><tr><td bgcolor=\"#fff\" colspan=2>c</td></tr>"
                     "</table>",
                     "<table border=\"1\"><tbody><tr><td bgcolor=\"#fff\" "
                     "colspan=\"2\">c</td></tr></tbody></table>"},
        SanitizeCase{"UnknownElementsGiveUpTheirTags",
                     "<html><body><o:p>kept</o:p><font color=red face=\"x\">f</font></body></html>",
                     "kept<font color=\"red\" face=\"x\">f</font>"},
        SanitizeCase{"ShiftJisTextAndAttributes",
                     "<b title=\"\x81\x40\x95\x5C\">\x93\xFA\x96\x7B</b>&eacute;",
                     "<b title=\"\x81\x40\x95\x5C\">\x93\xFA\x96\x7B</b>&#233;"},
        SanitizeCase{"OwnCacheFiles",
                     "<img src=\"cid:img1@x\"><img src=\"CID:%3Cother@x%3E\">"
                     "<img src=\"../users/u/cache/inbox/7/_0/p.gif\">"
                     "<img src=\"../users/u/cache/inbox/7/../../8/x.gif\">"
                     "<img src=\"../users/u/cache/inbox/70/x.gif\">",
                     "<img src=\"../users/u/cache/inbox/7/2/a.png\">"
                     "<img src=\"../users/u/cache/inbox/7/_0/p.gif\">"}),
    [](const ::testing::TestParamInfo<SanitizeCase>& info) {
      // The case's name becomes the suffix of the generated test's name.
      return std::string(info.param.name);
    });

// Markup that nests absurdly deep, reopens formatting elements without end or
// floods a tag with attributes is cut off to text rather than parsed for ever.
TEST(HtmlSanitizerTest, HostileNestingStaysFast) {
  // 100000 unclosed div elements, 500000 bytes of markup.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  std::string reopened;
  // Each of the 400 paragraphs opens 100 b elements that are never closed, 40000 in all, each with
  // its own id.
  for (int round = 0; round < 400; ++round) {
    reopened += "<p>";
    for (int i = 0; i < 100; ++i) reopened += "<b id=" + std::to_string(round * 100 + i) + ">";
    reopened += "x</p>";
  }
  // One b start tag carrying 50000 distinct valueless attributes, a0 to a49999.
  std::string flood = "<b";
  for (int i = 0; i < 50000; ++i) flood += " a" + std::to_string(i);
  flood += ">x</b>";
  // A script is appended to each input, so that even past the point where parsing gives up, the
  // script must not come out as markup.
  for (const std::string* html : {&deep, &reopened, &flood}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = Sanitized(*html + "<script>alert(1)</script>");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A wall-clock bound, wide enough to pass on a slow machine yet far below what a parse that
    // slows down with depth would take.
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(out.find("<script"), std::string::npos);
  }
  // Each "<div>" is 5 bytes, so an escaped div within the first 2000 bytes means fewer than 400
  // levels were kept as markup before the rest became text.
  const std::string out = Sanitized(deep);
  EXPECT_LT(out.find("&lt;div&gt;"), 2000u) << "markup past the limit arrives as text";
}

// The filter passes lines without markup straight on, and hands sanitised
// lines on one by one, in their place among the links written past it.
TEST(HtmlSanitizeFilterTest, KeepsLinesInOrder) {
  codectest::FilterRecorder sink;
  TestPolicy policy;
  {
    // The filters live in an inner scope so that they are gone before the sink is read. The link
    // filter is given the sanitiser so that its output can wait behind it.
    CHtmlSanitizeFilter sanitizer(&sink, policy);
    CAfterSanitizeFilter links(&sink, sanitizer);
    sanitizer.WriteText("plain");
    sanitizer.WriteText("<b>one");
    // The line ends inside an open script: "two</b>" goes on, and the script text, together with
    // the "</script>" on a later line, is dropped.
    sanitizer.WriteText("two</b><script>x");
    // Although the script is still open, LINK arrives right after "two</b>", the sanitised text
    // handed on so far, and ahead of "three".
    links.WriteText("LINK");
    sanitizer.WriteText("</script>three");
    sanitizer.Finish();
  }
  // "<b>one" is handed on as its own line even though its element closes only on the next line.
  EXPECT_EQ(sink.Texts(),
            std::vector<std::string>({"plain", "<b>one", "two</b>", "LINK", "three"}));
}

}  // namespace
