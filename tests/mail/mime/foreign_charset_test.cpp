// Bodies in charsets other than the Japanese ones and us-ascii: converted to
// Shift_JIS through iconv, with what code page 932 cannot hold shown as a
// character reference on an HTML page and as the geta mark elsewhere.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"
#include "tests/support/temp_folder.h"

namespace {

using mimetest::Feed;
using mimetest::RecordingSink;

const std::string kGeta = "\x81\xAC";
const std::string kEmoji = "\xF0\x9F\x98\x80";

CMimeEntity& Load(CMimeEntity& message, const std::string& type, const std::string& body) {
  Feed(message, "Content-Type: " + type + "\n\n" + body + "\n");
  return message;
}

std::string RenderPlain(const std::string& type, const std::string& body, int displayHtml = 2) {
  TempFolder cache;
  CMimeEntity message;
  RecordingSink sink;
  Load(message, type, body)
      .RenderPartHtml(&sink, CFolderLocation(cache.path(), "c"), -1, CMimeEntity::kHintNone,
                      displayHtml, false);
  return sink.Joined();
}

struct BodyCase {
  const char* name;
  const char* type;
  std::string body;
  std::string page;  // the plain-text page, with its "<BR>" line end
};

TEST(ForeignCharsetTest, BodiesOnThePlainTextPage) {
  const BodyCase cases[] = {
      {"UTF-8 kana and kanji", "text/plain; charset=UTF-8", "a\xE3\x81\x82\xE4\xB8\xAD",
       "a\x82\xA0\x92\x86"},
      {"UTF-8 emoji", "text/plain; charset=utf-8", kEmoji, "&#x1F600;"},
      {"UTF-8 markup stays escaped around a reference", "text/plain; charset=utf-8",
       "<" + kEmoji + "&>", "&lt;&#x1F600;&amp;&gt;"},
      {"UTF-8 malformed, overlong and cut-off bytes", "text/plain; charset=utf-8",
       "a\xFF"
       "b\xC0\xAF"
       "c\xE3\x81",
       "a" + kGeta + "b" + kGeta + kGeta + "c" + kGeta + kGeta},
      {"UTF-8 surrogate encoded", "text/plain; charset=utf-8", "\xED\xA0\x80",
       kGeta + kGeta + kGeta},
      {"ISO-8859-1 section sign and e acute", "text/plain; charset=ISO-8859-1", "\xA7\xE9",
       "\x81\x98&#xE9;"},
      {"windows-1252 euro sign", "text/plain; charset=windows-1252", "\x80", "&#x20AC;"},
      {"GB2312 middle", "text/plain; charset=GB2312", "\xD6\xD0", "\x92\x86"},
      {"EUC-KR hangul", "text/plain; charset=EUC-KR", "\xB0\xA1", "&#xAC00;"},
      {"EUC-KR cut-off pair", "text/plain; charset=EUC-KR", "x\xB0", "x" + kGeta},
      {"unknown charset falls back to ISO-2022-JP", "text/plain; charset=x-no-such",
       "\x1B$B$\"\x1B(B", "\x82\xA0"},
      {"forged mark gives a reference, never markup", "text/plain; charset=utf-8",
       "\x7F\x1B"
       "3C;",
       "&#x3C;"},
      {"stray mark dropped", "text/plain; charset=utf-8", "\x7F\x1Bzz", "zz"},
  };
  for (const BodyCase& c : cases) {
    EXPECT_EQ(RenderPlain(c.type, c.body), c.page + "<BR>\r\n") << c.name;
  }
}

// Mail HTML gets the reference in its source; the sanitiser keeps it.
TEST(ForeignCharsetTest, MailHtmlKeepsTheReference) {
  const std::string page = RenderPlain("text/html; charset=utf-8", "<b>" + kEmoji + "</b>", 0);
  EXPECT_NE(page.find("&#128512;"), std::string::npos) << page;
}

// Output that is not HTML gets the geta mark: a reply's quoted text (escaped
// for its text area) and a converted download.
TEST(ForeignCharsetTest, GetaWhereTheOutputIsNotHtml) {
  CMimeEntity reply;
  RecordingSink quoted;
  Load(reply, "text/plain; charset=utf-8", "<" + kEmoji)
      .WriteTextBody(&quoted, CString("> "), CMimeEntity::kHintNone, false);
  EXPECT_EQ(quoted.Joined(), "&gt; &lt;" + kGeta + "\r\n");

  CMimeEntity download;
  std::ostringstream stream;
  Load(download, "text/plain; charset=utf-8", kEmoji + "\xC3\xA9").WriteBodyToStream(stream, false);
  EXPECT_EQ(stream.str().substr(0, 4), kGeta + kGeta);
}

}  // namespace
