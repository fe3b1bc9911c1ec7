// What a reader gets from a message, whole and right: the subject, the text
// the page shows (with the shipped UsePreTag, so blanks read as they are) and
// the bytes of each attachment's file. One small message per fault a reader
// met: plain text read as markup, every alternative shown, a part without a
// transfer encoding shown as text, line breaks of the boundary added to
// attachments, unfolding that ate blanks, and links that took the
// punctuation after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"
#include "tests/support/temp_folder.h"

namespace {

using mimetest::Feed;
using mimetest::RecordingSink;

void AppendFiles(CMimeEntity& entity, const CFolderLocation& base, std::string& view) {
  if (!entity.GetAttachmentFileName().IsEmpty()) {
    CFolderLocation file;
    entity.GetAttachmentFile(base, file);
    std::string path = file.GetPath().str();
    for (char& c : path) c = c == '\\' ? '/' : c;
    view += "file " + entity.GetAttachmentFileName().str() + ": [" + ReadFileBytes(path) + "]\n";
  }
  for (int i = 0; i < entity.GetPartCount(); ++i) AppendFiles(*entity.GetPart(i), base, view);
}

struct View {
  std::string page;  // the HTML of the message's text
  std::string all;   // "subject: ...", "page: ..." and one "file name: [bytes]" each
};

View ReaderView(const std::string& eml, int displayHtml, const TempFolder& cache) {
  CMimeEntity message;
  Feed(message, eml);
  message.SetCacheLocation(CFolderLocation("inbox\\1"));
  const CFolderLocation base(cache.path(), "../users/u/cache");
  CString subject;
  message.GetHeaderValue("Subject", subject);
  RecordingSink sink;
  message.RenderHtml(&sink, base, CMimeEntity::kHintNone, displayHtml, true, false);
  View view;
  view.page = sink.Joined();
  view.all = "subject: " + subject.str() + "\npage: " + view.page + "\n";
  AppendFiles(message, base, view.all);
  return view;
}

struct ReaderCase {
  const char* name;
  std::string eml;
  int displayHtml;
  std::vector<std::string> shown;      // each found in the whole view
  std::vector<std::string> notOnPage;  // none found in the page's text
};

std::string WebLink(const std::string& url) {
  return "<A href=\"" + url + "\" target=\"_blank\">" + url + "</A>";
}

std::string MailLink(const std::string& address) {
  return "<A href=\"JavaScript:WinOpenWriteMail('" + address + "')\">" + address + "</A>";
}

const char kAlternative[] =
    "Content-Type: multipart/alternative; boundary=b\n\n"
    "--b\nContent-Type: text/plain\n\nplain version\n"
    "--b\nContent-Type: text/html\n\n<p>html <b>version</b></p><script>alert(1)</script>\n"
    "--b--\n";

// Every transfer encoding of the same bytes, each in an attachment.
const char kEncodings[] =
    "Content-Type: multipart/mixed; boundary=b\n\n"
    "--b\nContent-Type: text/plain\n\nsee the files\n"
    "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
    "filename=qp.bin\nContent-Transfer-Encoding: quoted-printable\n\nplain=20bytes\n"
    "--b\nContent-Type: application/octet-stream; name=7bit.bin\n"
    "Content-Transfer-Encoding: 7bit\n\nplain bytes\n"
    "--b\nContent-Type: application/octet-stream; name=8bit.bin\n"
    "Content-Transfer-Encoding: 8bit\n\nplain bytes\n"
    "--b\nContent-Type: application/octet-stream; name=binary.bin\n"
    "Content-Transfer-Encoding: binary\n\nplain bytes\n"
    "--b\nContent-Type: application/octet-stream; name=base64.bin\n"
    "Content-Transfer-Encoding: base64\n\ncGxhaW4gYnl0ZXM=\n"
    "--b\nContent-Type: text/plain; name=lines.txt\nContent-Disposition: attachment\n"
    "Content-Transfer-Encoding: 7bit\n\ntwo\nlines\n\n"
    "--b--\n";

// A part without Content-Transfer-Encoding is 7bit: its type and disposition
// make it an attachment as they would with the header.
const char kNoTransferEncoding[] =
    "Content-Type: multipart/mixed; boundary=b\n\n"
    "--b\nContent-Type: text/plain\n\nsee the files\n"
    "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
    "filename=data.bin\n\nraw bytes\n"
    "--b\nContent-Type: text/csv; charset=Shift_JIS\nContent-Disposition: attachment; "
    "filename=list.csv\n\n\x96\xbc\x91\x4f,1\n"
    "--b\nContent-Type: image/jpeg; name=photo.jpg\n\n\xff\xd8jpeg\n"
    "--b--\n";

TEST(ReaderView, EveryMessageReadsWholeAndRight) {
  const ReaderCase cases[] = {
      {"plain text is text with DisplayHtml 0: nothing between < and > is lost",
       "Content-Type: text/plain\n\nHanako <hanako@example.jp> wrote:\nif (a<b && c>d)\n"
       "<b>x</b> see <http://example.jp/docs>\n",
       0,
       {"Hanako &lt;" + MailLink("hanako@example.jp") + "&gt; wrote:",
        "if (a&lt;b &amp;&amp; c&gt;d)",
        "&lt;b&gt;x&lt;/b&gt; see &lt;" + WebLink("http://example.jp/docs") + "&gt;"},
       {"<b>"}},
      {"a message without Content-Type is plain text too",
       "Subject: x\n\n<i>not markup</i>\n",
       1,
       {"&lt;i&gt;not markup&lt;/i&gt;"},
       {"<i>"}},
      {"the HTML alternative alone where DisplayHtml shows HTML, its script dropped unseen",
       kAlternative,
       0,
       {"html <b>version</b>"},
       {"plain version", "alert", "SCRIPT", "script"}},
      {"the plain alternative alone where DisplayHtml shows HTML as text",
       kAlternative,
       2,
       {"plain version"},
       {"version</b>", "version&lt;/b&gt;"}},
      {"a part without a transfer encoding is an attachment by its type and disposition",
       kNoTransferEncoding,
       0,
       {">data.bin</A>", "file data.bin: [raw bytes]", "file list.csv: [\x96\xbc\x91\x4f,1]",
        "photo.jpg\"", "file photo.jpg: [\xff\xd8jpeg]"},
       {"raw bytes", "\x96\xbc\x91\x4f", "jpeg\r\n"}},
      {"attachments end where the boundary's line break begins, in every encoding",
       kEncodings,
       0,
       {"file qp.bin: [plain bytes]", "file 7bit.bin: [plain bytes]",
        "file 8bit.bin: [plain bytes]", "file binary.bin: [plain bytes]",
        "file base64.bin: [plain bytes]", "file lines.txt: [two\r\nlines\r\n]"},
       {}},
      {"unfolding takes out the line break only",
       "Subject: Weekly report for\n March\n\nx\n",
       0,
       {"subject: Weekly report for March\n"},
       {}},
      {"a TAB in a value is a blank", "Subject: a\tb\n\nx\n", 0, {"subject: a b\n"}, {}},
      {"the fold between two encoded words is no text",
       "Subject: =?ISO-2022-JP?B?GyRCJCIbKEI=?= x\n =?ISO-2022-JP?B?GyRCJCIbKEI=?=\n"
       " =?ISO-2022-JP?B?GyRCJCIbKEI=?=\n\nx\n",
       0,
       {"subject: \x82\xA0 x \x82\xA0\x82\xA0\n"},
       {}},
      {"links leave the punctuation after them out",
       "Content-Type: text/plain\n\n(see http://example.jp/page). Write to a@example.jp, or "
       "read http://example.jp/A_(b)! 'http://example.jp/q?x=1&y=2'\n",
       0,
       {"(see " + WebLink("http://example.jp/page") + ").",
        "Write to " + MailLink("a@example.jp") + ", or",
        "read " + WebLink("http://example.jp/A_(b)") + "! ",
        "'" + WebLink("http://example.jp/q?x=1&amp;y=2") + "'"},
       {}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder cache;
    const View view = ReaderView(c.eml, c.displayHtml, cache);
    for (const std::string& shown : c.shown) {
      EXPECT_NE(view.all.find(shown), std::string::npos) << shown << "\nin\n" << view.all;
    }
    for (const std::string& gone : c.notOnPage) {
      EXPECT_EQ(view.page.find(gone), std::string::npos) << gone << "\nin\n" << view.page;
    }
  }
}

}  // namespace
