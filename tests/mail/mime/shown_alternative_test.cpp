// The alternative a reader shows: the last one the settings can show.
#include "mail/mime/shown_alternative.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"

namespace {

using mimetest::Feed;

// A multipart/alternative message of parts, each given as its header lines
// ("" for none) and one body line.
std::string Alternative(const std::vector<std::string>& parts) {
  // A part is its boundary line, its header lines, the blank line this "\n" adds, and "body"; with
  // "" the part has no header at all.
  std::string eml = "Content-Type: multipart/alternative; boundary=alt\n\n";
  for (const std::string& part : parts) eml += "--alt\n" + part + "\nbody\n";
  return eml + "--alt--\n";
}

const char kPlain[] = "Content-Type: text/plain; charset=us-ascii\n";
const char kHtml[] = "Content-Type: text/html\n";
// This part brings its own body and closing boundary, so the "body" line the helper appends lands
// after "--rel--".
const char kRelatedHtml[] =
    "Content-Type: multipart/related; boundary=rel\n\n--rel\nContent-Type: text/html\n\n"
    "<p>x</p>\n--rel\nContent-Type: image/png; name=a.png\n\n--rel--";
const char kNestedPlain[] =
    "Content-Type: multipart/alternative; boundary=in\n\n--in\nContent-Type: text/html\n\n"
    "<p>x</p>\n--in\nContent-Type: text/plain\n\nx\n--in--";

struct AlternativeCase {
  const char* name;
  std::vector<std::string> parts;
  bool showHtml;
  // Index into message.GetPart; -1 means ShownAlternative must return nullptr.
  int shown;  // the part's index; -1 for none
};

TEST(ShownAlternative, TheLastOneTheSettingsCanShow) {
  // A calendar part after the HTML is not shown, so the HTML stays last. Related HTML counts as
  // HTML, enriched text is shown even when HTML is not, and a nested alternative counts because it
  // holds a plain part.
  const AlternativeCase cases[] = {
      {"HTML shown", {kPlain, kHtml}, true, 1},
      {"HTML as text: the plain one", {kPlain, kHtml}, false, 0},
      {"a part nobody reads after the HTML",
       {kPlain, kHtml, "Content-Type: text/calendar\n"},
       true,
       1},
      {"HTML with its images", {kPlain, kRelatedHtml}, true, 1},
      {"HTML with its images, HTML as text", {kPlain, kRelatedHtml}, false, 0},
      {"enriched text has its own filter", {kPlain, "Content-Type: text/enriched\n"}, false, 1},
      {"a nested alternative with a plain part", {kHtml, kNestedPlain}, false, 1},
      {"no Content-Type is plain text", {"", kHtml}, false, 0},
      {"nothing to show: the first", {"Content-Type: application/pdf\n", kHtml}, false, 0},
      {"no parts", {}, true, -1},
  };
  for (const AlternativeCase& c : cases) {
    CMimeEntity message;
    Feed(message, Alternative(c.parts));
    ASSERT_TRUE(IsAlternative(message)) << c.name;
    // The result is compared by pointer, so it must be the part object itself, not a copy.
    const CMimeEntity* expected = c.shown < 0 ? nullptr : message.GetPart(c.shown);
    EXPECT_EQ(ShownAlternative(message, c.showHtml), expected) << c.name;
  }
}

TEST(ShownAlternative, OnlyMultipartAlternativeHasAlternatives) {
  // Each header fails in a different way: the wrong multipart subtype, a non-multipart type
  // carrying a boundary, and multipart/alternative with no boundary parameter.
  for (const char* header :
       {"Content-Type: multipart/mixed; boundary=alt\n", "Content-Type: text/plain; boundary=alt\n",
        "Content-Type: multipart/alternative\n"}) {
    CMimeEntity message;
    Feed(message, std::string(header) + "\n--alt\n\nbody\n--alt--\n");
    EXPECT_FALSE(IsAlternative(message)) << header;
  }
}

}  // namespace
