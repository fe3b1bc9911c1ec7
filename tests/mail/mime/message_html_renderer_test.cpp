// Rendering a message as HTML: the filter chain each pair of DisplayHtml and
// UsePreTag builds, mail HTML made safe, attachments and embedded messages as
// links to files in the user's cache, and the parts one after another.
#include "mail/mime/message_html_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"
#include "tests/support/temp_folder.h"

namespace {

using mimetest::Feed;
using mimetest::LoadFixture;
using mimetest::RecordingSink;

const char kCacheUrl[] = "../users/u/cache";

class RenderTest : public ::testing::Test {
 protected:
  CFolderLocation Base() const { return CFolderLocation(m_cache.path(), kCacheUrl); }

  std::string Render(CMimeEntity& entity, int index, int displayHtml, bool usePreTag,
                     int hint = CMimeEntity::kHintNone) {
    RecordingSink sink;
    entity.RenderPartHtml(&sink, Base(), index, hint, displayHtml, usePreTag);
    return sink.Joined();
  }

  // A message of the fixture, cached under inbox\12.
  void LoadMixed(CMimeEntity& message) {
    Feed(message, LoadFixture("render_mixed.eml"));
    message.SetCacheLocation(CFolderLocation("inbox\\12"));
  }

  // The fixture with its mail HTML (part 1) grown past the size below which
  // a part renders faster than its kept file is written.
  void LoadMixedLarge(CMimeEntity& message) {
    std::string text = LoadFixture("render_mixed.eml");
    text.insert(text.find("<p onclick"), LargeHtml("padding"));
    Feed(message, text);
    message.SetCacheLocation(CFolderLocation("inbox\\12"));
  }
  static std::string LargeHtml(const std::string& word) {
    std::string html;
    for (int i = 0; i < 300; ++i) html += "<p>" + word + " line</p>\n";
    return html;
  }

  bool Exists(const std::string& relative) const {
    return access(m_cache.Join(relative).c_str(), F_OK) == 0;
  }

  TempFolder m_cache;
};

struct ChainCase {
  const char* subtype;
  int displayHtml;
  bool usePreTag;
  std::string expected;
};

// One line with blanks, a harmless tag, a script and a URL, through each
// chain. DisplayHtml chooses how HTML is shown; plain text is always text.
TEST_F(RenderTest, ChainsByDisplayHtmlAndUsePreTag) {
  const std::string line = "a  <b>x</b> <script>s</script> http://ex.com/";
  const std::string link = "<A href=\"http://ex.com/\" target=\"_blank\">http://ex.com/</A>";
  const std::string text =
      "a&nbsp;&nbsp;&lt;b&gt;x&lt;/b&gt;&nbsp;&lt;script&gt;s&lt;/script&gt;&nbsp;" + link +
      "<BR>\r\n";
  const std::string preText =
      "<PRE>\r\na  &lt;b&gt;x&lt;/b&gt; &lt;script&gt;s&lt;/script&gt; " + link + "\r\n</PRE>\r\n";
  const ChainCase cases[] = {
      {"html", 0, false, "a  <b>x</b>  " + link + "<BR>\r\n"},
      {"html", 1, false, "a  <b>x</b>  " + link + "<BR>\r\n"},
      {"html", 2, false, text},
      {"html", 0, true, "<PRE>\r\na  <b>x</b>  " + link + "\r\n</PRE>\r\n"},
      {"html", 2, true, preText},
      {"plain", 0, false, text},
      {"plain", 1, false, text},
      {"plain", 2, false, text},
      {"plain", 0, true, preText},
      {"plain", 2, true, preText},
  };
  for (const ChainCase& c : cases) {
    CMimeEntity message;
    Feed(message, "Content-Type: text/" + std::string(c.subtype) + "\n\n" + line + "\n");
    EXPECT_EQ(Render(message, -1, c.displayHtml, c.usePreTag), c.expected)
        << c.subtype << " " << c.displayHtml << " " << c.usePreTag;
  }
}

// The sanitiser keeps the frame whole: a PRE end tag of mail HTML closes
// nothing of ours, and no guard of ours shows as text.
TEST_F(RenderTest, PreEndTagInTheBodyCannotCloseTheFrame) {
  CMimeEntity message;
  Feed(message, "Content-Type: text/html\n\n</pre><b>x\n");
  EXPECT_EQ(Render(message, -1, 0, true), "<PRE>\r\n<b>x</b>\r\n</PRE>\r\n");
}

// Mail HTML loses its scripts, handlers, frames and script links; its cid:
// image points at the decoded image of the same message, which is made.
TEST_F(RenderTest, MailHtmlIsSanitised) {
  CMimeEntity message;
  LoadMixed(message);
  const std::string html = Render(message, 1, 0, false);
  for (const char* gone : {"onclick", "onerror", "iframe", "javascript", "alert", "cid:"}) {
    EXPECT_EQ(html.find(gone), std::string::npos) << gone << " in " << html;
  }
  EXPECT_NE(html.find("<img src=\"../users/u/cache/inbox/12/3/photo.PNG\">"), std::string::npos)
      << html;
  EXPECT_EQ(ReadFileBytes(m_cache.Join("inbox/12/3/photo.PNG")), "\x89PNG\r\n\x1a\n");
}

TEST_F(RenderTest, AttachmentsLinkTheirDecodedFiles) {
  CMimeEntity message;
  LoadMixed(message);
  EXPECT_EQ(Render(message, 2, 0, true),
            "<A href=\"../users/u/cache/inbox/12/3/photo.PNG\" target=\"_new\"><IMG "
            "src=\"../users/u/cache/inbox/12/3/photo.PNG\" alt=\"photo.PNG\" width=\"48\" "
            "height=\"48\"></A>\r\n");
  EXPECT_EQ(Render(message, 3, 0, true),
            "<A href=\"../users/u/cache/inbox/12/4/report%201%23.pdf\" "
            "target=\"_new\">report 1#.pdf</A>\r\n");
  EXPECT_EQ(ReadFileBytes(m_cache.Join("inbox/12/4/report 1#.pdf")), "%PDF-");
}

// The embedded message is saved as it stands, each line ending in CR LF, and
// linked through the page's script with an argument that cannot leave it.
TEST_F(RenderTest, EmbeddedMessageSavedAndLinked) {
  CMimeEntity message;
  LoadMixed(message);
  EXPECT_EQ(Render(message, 4, 2, false),
            "<A href=\"JavaScript:WinOpenFile('inbox/12/5/message.dat')\"><IMG "
            "src=\"../_default/_system/htmlform/images/message.gif\" "
            "alt=\"\x83\x81\x81\x5B\x83\x8B\x82\xCC\x93\xE0\x97\x65\" width=\"48\" "
            "height=\"48\"></A>\r\n");
  EXPECT_EQ(ReadFileBytes(m_cache.Join("inbox/12/5/message.dat")),
            "From: b@example.jp\r\nSubject: inner\r\n\r\ninner body\r\n");
}

TEST_F(RenderTest, PartsAndPreamble) {
  CMimeEntity message;
  LoadMixed(message);
  EXPECT_EQ(Render(message, -1, 2, true), "<PRE>\r\npreamble line\r\n</PRE>\r\n");
  EXPECT_EQ(Render(message, 5, 2, true), "");
  EXPECT_EQ(Render(message, 0, 2, false),
            "\x82\xA0&nbsp;see&nbsp;<A href=\"http://ex.com/\" "
            "target=\"_blank\">http://ex.com/</A><BR>\r\n");

  CMimeEntity nested;
  Feed(nested,
       "Content-Type: multipart/mixed; boundary=o\n\n--o\n"
       "Content-Type: multipart/related; boundary=i\n\n--i\n\none\n--i\n\ntwo\n--i--\n--o--\n");
  EXPECT_EQ(Render(nested, 0, 2, false), "one<BR>\r\n<HR>two<BR>\r\n");

  // Of alternatives, only the last one the settings show.
  CMimeEntity alternative;
  Feed(alternative,
       "Content-Type: multipart/mixed; boundary=o\n\n--o\n"
       "Content-Type: multipart/alternative; boundary=i\n\n--i\n\none\n--i\n"
       "Content-Type: text/html\n\n<i>two</i>\n--i--\n--o--\n");
  EXPECT_EQ(Render(alternative, 0, 0, false), "<i>two</i><BR>\r\n");
  EXPECT_EQ(Render(alternative, 0, 2, false), "one<BR>\r\n");
}

// Without a cache location of its own a part would write into the cache root
// that every message shares: it shows its name and writes nothing.
TEST_F(RenderTest, PartWithoutCacheLocationWritesNoFile) {
  CMimeEntity message;
  Feed(message, LoadFixture("render_mixed.eml"));
  message.SetCacheLocation(CFolderLocation());
  EXPECT_EQ(Render(message, 3, 0, true), "report 1#.pdf\r\n");
  EXPECT_EQ(Render(message, 4, 0, true),
            "<IMG src=\"../_default/_system/htmlform/images/message.gif\" "
            "alt=\"\x83\x81\x81\x5B\x83\x8B\x82\xCC\x93\xE0\x97\x65\" width=\"48\" "
            "height=\"48\">\r\n");
  EXPECT_FALSE(Exists("report 1#.pdf"));
  EXPECT_FALSE(Exists("message.dat"));

  CMimeEntity single;
  Feed(
      single,
      "Content-Type: application/pdf; name=a.pdf\nContent-Transfer-Encoding: base64\n\nJVBERi0=\n");
  single.SetCacheLocation(CFolderLocation());
  EXPECT_EQ(Render(single, -1, 0, true), "a.pdf\r\n");
  CFolderLocation file;
  single.GetAttachmentFile(Base(), file);
  EXPECT_FALSE(Exists("a.pdf"));
}

// EUC-JP goes to its own converter under each of its names: read as
// ISO-2022-JP, its half-width kana (SS2) would come out wrong.
TEST_F(RenderTest, EucJpNamesUseTheEucConverter) {
  for (const char* name : {"euc-jp", "X-EUC-JP", "x-euc"}) {
    CMimeEntity message;
    Feed(message,
         std::string("Content-Type: text/plain; charset=") + name + "\n\n\xA4\xA4\x8E\xB1\n");
    EXPECT_EQ(Render(message, -1, 2, false), "\x82\xA2\xB1<BR>\r\n") << name;
  }
}

// Enriched text: its own commands become tags, markup of the mail stays text,
// whatever DisplayHtml says.
TEST_F(RenderTest, EnrichedTextConvertsOnlyItsCommands) {
  const std::string body = "<bold>x</bold><img src=x onerror=alert(1)><script>y</script>";
  CMimeEntity message;
  Feed(message, "Content-Type: text/enriched\n\n" + body + "\n");
  for (int displayHtml : {0, 2}) {
    EXPECT_EQ(Render(message, -1, displayHtml, false),
              "<b>x</b>&lt;img&nbsp;src=x&nbsp;onerror=alert(1)&gt;&lt;script&gt;y&lt;/"
              "script&gt;<BR>\r\n")
        << displayHtml;
  }
}

TEST_F(RenderTest, DecodedTextIsCutIntoLines) {
  CMimeEntity message;
  // "one\r\ntwo\r\n"
  Feed(message,
       "Content-Type: text/plain\nContent-Transfer-Encoding: base64\n\nb25lDQp0d28NCg==\n");
  RecordingSink sink;
  CMessageHtmlRenderer(Base(), 0, 2, false).RenderPart(message, &sink, -1);
  EXPECT_EQ(sink.texts, std::vector<std::string>({"one", "<BR>\r\n", "two", "<BR>\r\n"}));
}

// A uuencoded file inside mail HTML: its link keeps its place between the
// sanitised lines around it, and lands in the part's own folder.
TEST_F(RenderTest, InlineFileInHtmlKeepsItsPlace) {
  CMimeEntity message;
  Feed(message,
       "Content-Type: text/html\n\n<b>before</b>\nbegin 644 a.txt\n!>```\nend\n<i>after</i>\n");
  message.SetCacheLocation(CFolderLocation("inbox\\9"));
  EXPECT_EQ(Render(message, -1, 0, false),
            "<b>before</b><BR>\r\n<A href=\"../users/u/cache/inbox/9/_0/a.txt\" "
            "target=\"_new\">a.txt</A><BR>\r\n<i>after</i><BR>\r\n");
  EXPECT_EQ(ReadFileBytes(m_cache.Join("inbox/9/_0/a.txt")), "x");
}

// A part shown once is shown again from its kept file exactly as rendered,
// for each pair of settings; a part that changed under the same location, or
// a kept file cut short, renders afresh.
TEST_F(RenderTest, APartShownAgainComesOutAsRenderedTheFirstTime) {
  for (int displayHtml : {0, 2}) {
    for (bool usePreTag : {false, true}) {
      for (int index : {0, 1}) {
        SCOPED_TRACE(std::to_string(displayHtml) + " " + std::to_string(usePreTag) + " " +
                     std::to_string(index));
        CMimeEntity message;
        LoadMixedLarge(message);
        const std::string first = Render(message, index, displayHtml, usePreTag);
        EXPECT_NE(first, "");
        EXPECT_EQ(Render(message, index, displayHtml, usePreTag), first);
        CMimeEntity again;
        LoadMixedLarge(again);
        EXPECT_EQ(Render(again, index, displayHtml, usePreTag), first);
      }
    }
  }
  const std::string kept = m_cache.Join("inbox/12/2/$_view_$.dat");
  ASSERT_TRUE(Exists("inbox/12/2/$_view_$.dat"));
  EXPECT_FALSE(Exists("inbox/12/1"));  // plain text renders as fast as it reads
  CMimeEntity message;
  LoadMixedLarge(message);
  const std::string shown = Render(message, 1, 0, false);
  const std::string file = ReadFileBytes(kept);
  WriteFileBytes(kept, file.substr(0, file.size() - 3));
  EXPECT_EQ(Render(message, 1, 0, false), shown);
  EXPECT_EQ(ReadFileBytes(kept), file);

  CMimeEntity other;
  Feed(other, "Content-Type: text/html\n\n" + LargeHtml("another"));
  other.SetCacheLocation(CFolderLocation("inbox\\12"));
  CMimeEntity first;
  Feed(first, "Content-Type: text/html\n\n" + LargeHtml("first"));
  first.SetCacheLocation(CFolderLocation("inbox\\12"));
  EXPECT_NE(Render(first, -1, 0, false).find("first line"), std::string::npos);
  EXPECT_TRUE(Exists("inbox/12/$_view_$.dat"));
  const std::string another = Render(other, -1, 0, false);
  EXPECT_NE(another.find("another line"), std::string::npos);
  EXPECT_EQ(another.find("first line"), std::string::npos);
}

// Parts that render faster than a kept file is written, and plain text,
// which renders as fast as it would read back, leave nothing in the cache:
// a message of many small parts must not cost a folder and a file each.
TEST_F(RenderTest, SmallAndPlainPartsLeaveNoFiles) {
  std::string text = "Content-Type: multipart/mixed; boundary=\"b\"\n\n";
  for (int i = 0; i < 20; ++i) text += "--b\nContent-Type: text/plain\n\n\n";
  text += "--b\nContent-Type: text/html\n\n<p>small</p>\n";
  text += "--b\nContent-Type: text/enriched\n\n<bold>small</bold>\n";
  text += "--b\nContent-Type: text/plain\n\n" + LargeHtml("plain") + "--b--\n";
  CMimeEntity message;
  Feed(message, text);
  message.SetCacheLocation(CFolderLocation("inbox\\7"));
  ASSERT_EQ(message.GetPartCount(), 23);
  for (int displayHtml : {0, 2}) {
    for (int index = 0; index < message.GetPartCount(); ++index) {
      Render(message, index, displayHtml, false);
    }
  }
  EXPECT_FALSE(Exists("inbox")) << "nothing may be written for these parts";
}

}  // namespace
