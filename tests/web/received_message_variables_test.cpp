#include <ctype.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "platform/file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/web/page_fixture.h"
#include "web/message_list_sort.h"
#include "web/message_texts.h"

namespace {

const char kYamadaTaro[] = "\x8e\x52\x93\x63\x91\xbe\x98\x59";
const char kHanako[] = "\x89\xd4\x8e\x71";
const char kMeeting[] = "\x89\xef\x8b\x63\x82\xcc\x8c\x8f";

// A message fed line by line as a store does.
std::unique_ptr<CMimeEntity> ParseText(const std::string& text) {
  auto message = std::make_unique<CMimeEntity>();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t cut = (end > start && text[end - 1] == '\r') ? end - 1 : end;
    message->FeedLine(text.substr(start, cut - start));
    start = end + 1;
  }
  message->FinishParse();
  return message;
}

// A message of tests/data/mime.
std::unique_ptr<CMimeEntity> LoadMessage(const std::string& name) {
  return ParseText(ReadFileBytes(std::string(QN_TEST_DATA) + "/mime/" + name));
}

// Sets TZ for one test; the rendered dates are local times.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = getenv("TZ");
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (m_had) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

class ReceivedMessageTest : public PageFixture {
 protected:
  void UseSettings(const std::string& lines) {
    m_install.Write("settings.ini", "[Settings]\r\n" + lines);
    m_page.SetUserProfile(std::make_unique<CUserProfile>(m_install.Join("settings.ini").c_str()));
  }
  // The message shown by a message page, its parts cached under inbox\12.
  CMimeEntity* ShowMessage(const std::string& name) { return ShowParsed(LoadMessage(name)); }
  CMimeEntity* ShowParsed(std::unique_ptr<CMimeEntity> message) {
    m_shown = std::move(message);
    m_shown->SetCacheLocation(CFolderLocation(CString("inbox\\12")));
    m_page.SetMessage(m_shown.get());
    return m_shown.get();
  }
  std::string CacheFile(const std::string& relative) { return m_install.Join(relative); }

  std::unique_ptr<CMimeEntity> m_shown;
};

TEST_F(ReceivedMessageTest, JapaneseHeadersAreShownInShiftJis) {
  ZoneScope zone("JST-9");
  ShowMessage("japanese_headers.eml");
  const struct {
    const char* line;
    std::string text;
  } cases[] = {
      {"<!--%RcvMsg_Subject%-->", kMeeting},
      {"<!--%RcvMsg_From%-->", std::string(kYamadaTaro) + " &lt;taro@example.jp&gt;"},
      {"<!--%RcvMsg_To%-->", std::string(kHanako) + " &lt;hanako@example.jp&gt;"},
      {"<!--%RcvMsg_Cc%-->", "jiro@example.jp"},
      {"<!--%RcvMsg_MailStatus%-->|<!--%RcvMsg_Priority%-->", "1|2"},
      {"<!--%RcvMsg_Date%-->", "2005/06/03 09:05:07"},
      {"<!--%RcvMsg_Year%-->-<!--%RcvMsg_Month%-->-<!--%RcvMsg_Day%--> "
       "<!--%RcvMsg_Hour%-->:<!--%RcvMsg_Minutes%-->:<!--%RcvMsg_Minute%-->:"
       "<!--%RcvMsg_Second%-->",
       "2005-6-3 9:5:5:7"},
      // The page's fields win over the message.
      {"<!--%RcvMsg_UID%-->", ""},
      {"<!--%RcvMsg_PartCount%-->", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.line), c.text) << c.line;
  m_page.SetMessageNumber("7");
  m_page.SetMessageUid("u<7>");
  m_page.SetPreviousNumber("6");
  m_page.SetNextUid("u'8");
  EXPECT_EQ(Expand("<!--%RcvMsg_SeqNo%-->,<!--%RcvMsg_UID%-->,<!--%RcvMsg_PrevSeqNo%-->,"
                   "<!--%RcvMsg_NextSeqNo%-->,<!--%RcvMsg_NextUID%-->"),
            "7,u&lt;7&gt;,6,,u&#39;8");
}

// Header values are the sender's text: markup in them, encoded or not, is
// shown and never runs.
TEST_F(ReceivedMessageTest, HostileHeaderValuesAreEscaped) {
  ShowMessage("hostile_headers.eml");
  m_page.SetMessage(nullptr);
  CMessageList list;
  list.Append(std::move(m_shown));
  m_page.SetMessageList(&list);
  const std::string page = RenderText(
      "<!--%REPEAT_MESSAGE%-->\r\n"
      "<!--%RcvMsg_Subject%-->|<!--%RcvMsg_From%-->|<!--%RcvMsg_UID%-->|<!--%RcvMsg_Date%-->\r\n"
      "<!--%REPEATDONE_MESSAGE%-->");
  EXPECT_EQ(page,
            "&lt;b onclick=&#39;x&#39;&gt;&quot;&amp;&lt;/b&gt;|"
            "&lt;script&gt;alert(1)&lt;/script&gt;|"
            "a&#39;&quot;&gt;&lt;script&gt;x@example.jp|\r\n");
  // On a message page: To, the Resent- form of Cc, and the raw header and body.
  m_page.SetMessageList(nullptr);
  m_page.SetMessage(list.GetAt(0));
  EXPECT_EQ(Expand("<!--%RcvMsg_To%-->"), "&lt;img src=x onerror=alert(1)&gt;&#39;&quot;&amp;");
  EXPECT_EQ(Expand("<!--%RcvMsg_Cc%-->"), "&quot;Q&amp;A&quot; &lt;qa@example.jp&gt;");
  const std::string header = Expand("<!--%RcvMsg_OrgHeader%-->");
  EXPECT_NE(header.find("From: &quot;&lt;script&gt;alert(1)&lt;/script&gt;&quot;"),
            std::string::npos);
  EXPECT_EQ(header.find("<script>"), std::string::npos);
  EXPECT_EQ(Expand("<!--%RcvMsg_OrgBody%-->"), "&lt;script&gt;alert(2)&lt;/script&gt;\r\n");
}

// A reader sees who really sent a message: on the message page From,
// Sender and Reply-To show each address beside its name, escaped; a list row
// keeps the name and gives the address to RCVMSG_FROMADDRESS (a title).
TEST_F(ReceivedMessageTest, SenderAddressesAreShownBesideTheirNames) {
  const char kPage[] =
      "<!--%RcvMsg_From%-->|<!--%RcvMsg_FromAddress%-->\r\n"
      "<!--%CONDITION_RCVMSGSENDER%-->\r\n"
      "S:<!--%RcvMsg_Sender%-->\r\n"
      "<!--%CONDITIONDONE_%-->\r\n"
      "<!--%CONDITION_RCVMSGREPLYTO%-->\r\n"
      "R:<!--%RcvMsg_ReplyTo%-->\r\n"
      "<!--%CONDITIONDONE_%-->";
  const struct {
    const char* name;
    std::string headers;
    std::string page;
    std::string row;  // From and FromAddress in a list row
  } cases[] = {
      {"a name that claims another address", "From: \"boss@example.jp\" <x@evil.example>\n",
       "boss@example.jp &lt;x@evil.example&gt;|x@evil.example\r\n",
       "boss@example.jp|x@evil.example"},
      {"an encoded name", "From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <taro@example.jp>\n",
       std::string(kYamadaTaro) + " &lt;taro@example.jp&gt;|taro@example.jp\r\n",
       std::string(kYamadaTaro) + "|taro@example.jp"},
      {"a comment for a name", "From: taro@example.jp (Taro)\n",
       "Taro &lt;taro@example.jp&gt;|taro@example.jp\r\n", "Taro|taro@example.jp"},
      {"a bare address", "From: a@example.jp\n", "a@example.jp|a@example.jp\r\n",
       "a@example.jp|a@example.jp"},
      {"markup in the name", "From: \"<b>x</b>\" <a@example.jp>\n",
       "&lt;b&gt;x&lt;/b&gt; &lt;a@example.jp&gt;|a@example.jp\r\n",
       "&lt;b&gt;x&lt;/b&gt;|a@example.jp"},
      {"sender and a reply-to list",
       "From: Taro <taro@example.jp>\n"
       "Sender: Mailer <bounce@example.jp>\n"
       "Reply-To: \"Yamada, Hanako\" <h@example.jp>, list@example.jp\n",
       "Taro &lt;taro@example.jp&gt;|taro@example.jp\r\n"
       "S:Mailer &lt;bounce@example.jp&gt;\r\n"
       "R:Yamada, Hanako &lt;h@example.jp&gt;, list@example.jp\r\n",
       "Taro|taro@example.jp"},
      {"no From at all", "Subject: x\n", "|\r\n", "|"},
  };
  for (const auto& c : cases) {
    m_shown = ParseMessage(c.headers + "\nbody");
    m_page.SetMessage(m_shown.get());
    EXPECT_EQ(RenderText(kPage), c.page) << c.name;
    m_page.SetMessage(nullptr);
    CMessageList list;
    list.Append(std::move(m_shown));
    m_page.SetMessageList(&list);
    EXPECT_EQ(RenderText("<!--%REPEAT_MESSAGE%-->\r\n"
                         "<!--%RcvMsg_From%-->|<!--%RcvMsg_FromAddress%-->"
                         "<!--%RcvMsg_Sender%--><!--%RcvMsg_ReplyTo%-->\r\n"
                         "<!--%REPEATDONE_MESSAGE%-->"),
              c.row + "\r\n")
        << c.name;
    m_page.SetMessageList(nullptr);
  }
}

// Characters code page 932 lacks show as references wherever the page shows
// a header text; the texts that sorting and replies read keep the geta mark.
TEST_F(ReceivedMessageTest, ForeignCharactersShowAsReferences) {
  const std::string geta = "\x81\xAC";
  const std::string subject = "Subject: =?UTF-8?B?Q2Fmw6kg8J+MuA==?=\n";
  m_shown = ParseMessage(subject +
                         "From: =?ISO-8859-1?Q?Caf=E9?= <cafe@example.jp>\n"
                         "To: =?UTF-8?Q?=F0=9F=8C=B8?= <a@example.jp>\n"
                         "Cc: &#x41; <b>\n"
                         "\nbody");
  CMimeEntity& message = *m_shown;
  const struct {
    const char* line;
    std::string text;
  } cases[] = {
      {"<!--%RcvMsg_Subject%-->", "Caf&#xE9; &#x1F338;"},
      {"<!--%RcvMsg_From%-->", "Caf&#xE9; &lt;cafe@example.jp&gt;"},
      {"<!--%RcvMsg_To%-->", "&#x1F338; &lt;a@example.jp&gt;"},
      {"<!--%RcvMsg_Cc%-->", "&amp;#x41; &lt;b&gt;"},
  };
  for (int round = 0; round < 2; ++round) {
    m_page.SetMessage(&message);
    for (const auto& c : cases) EXPECT_EQ(Expand(c.line), c.text) << c.line;
    EXPECT_EQ(GetSubjectText(message).str(), "Caf" + geta + " " + geta);
    EXPECT_EQ(GetFromText(message).str(), "Caf" + geta + " <cafe@example.jp>");
  }
  // A list page row.
  CMessageList list;
  list.Append(std::move(m_shown));
  m_page.SetMessage(nullptr);
  m_page.SetMessageList(&list);
  EXPECT_EQ(RenderText("<!--%REPEAT_MESSAGE%-->\r\n"
                       "<!--%RcvMsg_Subject%-->|<!--%RcvMsg_From%-->\r\n"
                       "<!--%REPEATDONE_MESSAGE%-->"),
            "Caf&#xE9; &#x1F338;|Caf&#xE9;\r\n");
  // A reply's subject is mail, not HTML.
  m_page.SetMessageList(nullptr);
  m_page.SetMessage(list.GetAt(0));
  m_page.SetReplyMode(true);
  EXPECT_EQ(Expand("<!--%SndMsg_Subject%-->"), "Re: Caf" + geta + " " + geta);
  m_page.SetReplyMode(false);
  // Inside the script string of the forward link.
  auto forwarded = ParseMultipart(subject);
  m_page.SetMessage(forwarded.get());
  m_page.SetForwardMode(true);
  UseSettings("ForwardBody=1\r\n");
  RenderText(
      "<!--%DEFINE_FORWARDLINK%-->\r\n"
      "<A>\r\n"
      "<A href=\"JavaScript:f('<!--%RcvMsg_Subject%-->')\">\r\n"
      "<!--%DEFINEDONE_%-->");
  m_page.SetRepeatIndex(1);
  EXPECT_EQ(Expand("<!--%Display_ForwardLink%-->"),
            "<A href=\"JavaScript:f('Caf\\u00e9 \\ud83c\\udf38')\">");
  m_page.SetRepeatIndex(-1);
}

TEST_F(ReceivedMessageTest, DateFormats) {
  ShowMessage("japanese_headers.eml");
  const struct {
    const char* zone;
    std::string format;
    std::string text;
  } cases[] = {
      {"JST-9", "%Y.%m.%d", "2005.06.03"},
      {"JST-9", "%Debug%", "2005/6/3 9:05:07"},
      {"JST-9", "[%System%] %a", "[2005/06/03 09:05:07] Fri"},
      {"JST-9", "<%H>", "&lt;09&gt;"},
      {"JST-9", std::string(128, 'x'), ""},
      {"JST-9", std::string(127, 'x'), std::string(127, 'x')},
      // Local time of the process's zone.
      {"UTC0", "%Debug%", "2005/6/3 0:05:07"},
  };
  for (const auto& c : cases) {
    ZoneScope zone(c.zone);
    UseSettings("DateFormat=" + c.format + "\r\n");
    EXPECT_EQ(Expand("<!--%RcvMsg_Date%-->"), c.text) << c.format;
  }
  // A message without a usable date writes no date at all.
  ShowMessage("hostile_headers.eml");
  EXPECT_EQ(Expand("<!--%RcvMsg_Date%--><!--%RcvMsg_Year%--><!--%RcvMsg_Second%-->"), "");
}

TEST_F(ReceivedMessageTest, SubjectArgumentStandsInForAMissingSubject) {
  const char* line = "<!--%RcvMsg_Subject-->(no subject)<!--%-->";
  EXPECT_EQ(Expand(line), "(no subject)");
  m_shown = ParseMessage("From: a@example.jp\n\nbody");
  m_page.SetMessage(m_shown.get());
  EXPECT_EQ(Expand(line), "(no subject)");
  EXPECT_EQ(Expand("<!--%RcvMsg_Subject%-->"), "");
  ShowMessage("japanese_headers.eml");
  EXPECT_EQ(Expand(line), kMeeting);
}

// A list page walks the sorted list: the current message's variables show
// each entry, those of the page's own message show nothing.
TEST_F(ReceivedMessageTest, ListPageShowsEachSortedEntry) {
  ZoneScope zone("JST-9");
  CMessageList list;
  const char* names[] = {"japanese_headers.eml", "attachments.eml", "hostile_headers.eml"};
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<CMimeEntity> message = LoadMessage(names[i]);
    message->SetSequenceNumber(i + 1);
    message->SetSize(100 * (i + 1));
    if (i == 1) message->SetKey("key-2");
    list.Append(std::move(message));
  }
  m_page.SetMessageList(&list);
  m_page.SetSortType(kSortSize);
  m_page.SetSortReverse(true);
  EXPECT_EQ(RenderText("<!--%RcvMsg_SeqNo%-->\r\n"
                       "<!--%REPEAT_MESSAGE%-->\r\n"
                       "<!--%RcvMsg_SeqNo%-->|<!--%RcvMsg_UID%-->|<!--%RcvMsg_Size%-->|"
                       "<!--%RcvMsg_From%-->|<!--%RcvMsg_Date%-->|<!--%RcvMsg_PartCount%-->|"
                       "<!--%RcvMsg_To%--><!--%RcvMsg_Body%--><!--%RcvMsg_OrgBody%-->\r\n"
                       "<!--%REPEATDONE_MESSAGE%-->\r\n"
                       "<!--%RcvMsg_SeqNo%--><!--%RcvMsg_Subject%-->"),
            std::string("\r\n") +
                "3|a&#39;&quot;&gt;&lt;script&gt;x@example.jp|300|"
                "&lt;script&gt;alert(1)&lt;/script&gt;||0|\r\n"
                "2|key-2|200|a@example.jp||4|\r\n"
                "1|20050603090507.1234@example.jp|100|" +
                kYamadaTaro + "|2005/06/03 09:05:07|0|\r\n\r\n");
  EXPECT_EQ(m_page.GetSortedMessages(), nullptr);
}

// A list saved and read back shows every row as the list it was saved from:
// ISO-2022-JP and UTF-8 words, texts with references, markup, a missing
// subject; the read-back rows hold their texts without decoding again.
TEST_F(ReceivedMessageTest, ASavedListShowsItsRowsAsBefore) {
  ZoneScope zone("JST-9");
  const std::string rows =
      "<!--%REPEAT_MESSAGE%-->\r\n"
      "<!--%RcvMsg_SeqNo%-->|<!--%RcvMsg_UID%-->|<!--%RcvMsg_From%-->|"
      "<!--%RcvMsg_Subject-->(none)<!--%-->|<!--%RcvMsg_Date%-->|<!--%RcvMsg_MailStatus%-->|"
      "<!--%RcvMsg_Priority%-->|<!--%Display_MailSize%-->\r\n"
      "<!--%REPEATDONE_MESSAGE%-->";
  CMessageList list;
  for (const char* name : {"japanese_headers.eml", "attachments.eml", "hostile_headers.eml"}) {
    list.Append(LoadMessage(name));
  }
  list.Append(ParseMessage(
      "Subject: =?UTF-8?B?Q2Fmw6kg8J+MuA==?=\nFrom: =?ISO-8859-1?Q?Caf=E9?= <c@example.jp>\n\nx"));
  list.Append(ParseMessage("From: plain@example.jp\n\nno subject"));
  for (int i = 0; i < list.GetCount(); ++i) {
    list.GetAt(i)->SetSequenceNumber(i + 1);  // as a list read back numbers them
    list.GetAt(i)->SetSize(1000 * i);
  }
  const std::string path = m_install.Join("list.dat");
  ASSERT_TRUE(list.Save(path.c_str(), 0, ""));
  m_page.SetMessageList(&list);
  const std::string shown = RenderText(rows);
  EXPECT_NE(shown.find(kMeeting), std::string::npos) << shown;
  EXPECT_NE(shown.find("Caf&#xE9; &#x1F338;"), std::string::npos) << shown;

  for (int sortType : {kSortNone, kSortSubject, kSortFrom}) {
    m_page.SetSortType(sortType);
    CMessageList loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    ASSERT_EQ(loaded.GetCount(), list.GetCount());
    EXPECT_EQ(loaded.GetAt(0)->SubjectText().str(), kMeeting);
    EXPECT_EQ(loaded.GetAt(0)->FromText().str(), std::string(kYamadaTaro) + " <taro@example.jp>");
    m_page.SetMessageList(&list);
    const std::string before = RenderText(rows);
    m_page.SetMessageList(&loaded);
    EXPECT_EQ(RenderText(rows), before) << "sort " << sortType;
  }
}

// Attachments are listed in part order; their files are decoded into the
// part's own folder in the user's cache on first use, and only pictures are
// shown as themselves.
TEST_F(ReceivedMessageTest, AttachmentRows) {
  m_page.SetUserName("taro");
  ShowMessage("attachments.eml");
  const std::string rows = RenderText(
      "<!--%REPEAT_MULTIATTACH%-->\r\n"
      "<!--%RcvMsg_AttachName%-->|<!--%RcvMsg_AttachDisp%-->\r\n"
      "<!--%REPEATDONE_%-->\r\n"
      "<!--%RcvMsg_AttachName%-->");
  EXPECT_EQ(rows,
            "report.pdf|../_default/_system/htmlform/images/attach.gif\r\n"
            "photo 1#.JPG|../users/taro/cache/inbox/12/3/photo%201%23.JPG\r\n"
            "\r\n");
  EXPECT_EQ(ReadFileBytes(CacheFile("users/taro/cache/inbox/12/3/photo 1#.JPG")),
            "\xff\xd8\xff\xe0jpeg");
  EXPECT_FALSE(fsys::Exists(CacheFile("users/taro/cache/inbox/12/2/report.pdf").c_str()));

  EXPECT_EQ(RenderText("<!--%REPEAT_MULTIATTACH%-->\r\n"
                       "<!--%RcvMsg_AttachLink%-->\r\n"
                       "<!--%REPEATDONE_%-->"),
            "../users/taro/cache/inbox/12/2/report.pdf\r\n"
            "../users/taro/cache/inbox/12/3/photo%201%23.JPG\r\n");
  EXPECT_EQ(ReadFileBytes(CacheFile("users/taro/cache/inbox/12/2/report.pdf")), "%PDF-1.4 tiny");
  EXPECT_EQ(Expand("<!--%RcvMsg_PartCount%-->"), "4");
}

// Bodies need the page's own message, the user's settings and a cache; the
// inline rows render the parts that are not attachments, in part order.
TEST_F(ReceivedMessageTest, BodiesRenderThePagesMessage) {
  m_page.SetUserName("taro");
  ShowMessage("attachments.eml");
  const char* inlineRows =
      "<!--%REPEAT_MULTIINLINE%-->\r\n[<!--%RcvMsg_InlineBody%-->]\r\n<!--%REPEATDONE_%-->";
  EXPECT_EQ(RenderText(inlineRows), "[]\r\n[]\r\n");  // no settings yet
  UseSettings("DisplayHtml=0\r\n");
  const std::string rows = RenderText(inlineRows);
  size_t first = rows.find("first text"), second = rows.find("second text");
  EXPECT_NE(first, std::string::npos) << rows;
  EXPECT_NE(second, std::string::npos) << rows;
  EXPECT_LT(first, second);
  EXPECT_EQ(rows.find("%PDF"), std::string::npos) << rows;

  ShowMessage("hostile_headers.eml");
  std::string body = Expand("<!--%RcvMsg_Body%-->");
  for (char& c : body) c = char(tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(body.find("alert(2)"), std::string::npos) << body;
  EXPECT_EQ(body.find("<script>"), std::string::npos) << body;
  // A list page has no message of its own.
  CMessageList list;
  list.Append(std::move(m_shown));
  m_page.SetMessage(nullptr);
  m_page.SetMessageList(&list);
  EXPECT_EQ(RenderText("<!--%REPEAT_MESSAGE%-->\r\n[<!--%RcvMsg_Body%-->]\r\n<!--%REPEATDONE_%-->"),
            "[]\r\n");
}

// Inline parts and attachments are counted apart, each in part order; the
// part's place among all parts is what the body renderer is given.
TEST_F(ReceivedMessageTest, RepeatPartsCountInlinePartsAndAttachmentsApart) {
  ShowMessage("attachments.eml");
  const struct {
    int repeatIndex;
    int attachments;
    int partNumber;  // -1: no such part
  } cases[] = {
      {0, 0, 0}, {1, 0, 3}, {2, 0, -1}, {0, 1, 1}, {1, 1, 2}, {2, 1, -1}, {-1, 0, -1}, {-1, 1, -1},
  };
  for (const auto& c : cases) {
    m_page.SetRepeatIndex(c.repeatIndex);
    int partNumber = -1;
    CMimeEntity* part = m_page.GetRepeatPart(c.attachments, &partNumber);
    EXPECT_EQ(part ? partNumber : -1, c.partNumber) << c.repeatIndex << "/" << c.attachments;
    if (part) {
      EXPECT_EQ(part, m_shown->GetPart(c.partNumber));
    }
  }
  m_page.SetRepeatIndex(-1);
}

// A message with as many parts as a message may keep, inline texts and
// attachments in turn: each block shows its own parts, every one once and in
// part order, also when a row asks for its part twice and when a block runs
// again.
TEST_F(ReceivedMessageTest, EveryPartOfAManyPartMessageIsShownOnceInOrder) {
  m_page.SetUserName("taro");
  UseSettings("DisplayHtml=2\r\n");
  const int parts = CMimeEntity::kMaxParts - 1;  // the last one of the cap would be text
  std::string text = "Content-Type: multipart/mixed; boundary=b\n\n";
  std::string attachRows;
  for (int i = 0; i < parts; ++i) {
    const std::string n = std::to_string(i);
    if (i % 2) {
      text += "--b\nContent-Type: application/octet-stream; name=\"f" + n +
              ".bin\"\nContent-Transfer-Encoding: base64\n\nAAAA\n";
      attachRows += "f" + n + ".bin|f" + n + ".bin\r\n";
    } else {
      text += "--b\nContent-Type: text/plain\n\ntext-" + n + "-end\n";
    }
  }
  ShowParsed(ParseText(text + "--b--\n"));
  const char kAttachBlock[] =
      "<!--%REPEAT_MULTIATTACH%-->\r\n<!--%RcvMsg_AttachName%-->|<!--%RcvMsg_AttachName%-->\r\n"
      "<!--%REPEATDONE_%-->\r\n";
  const char kInlineBlock[] =
      "<!--%REPEAT_MULTIINLINE%-->\r\n<!--%RcvMsg_InlineBody%-->\r\n<!--%REPEATDONE_%-->\r\n";
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(RenderText(kAttachBlock), attachRows) << pass;
    const std::string inlineRows = RenderText(kInlineBlock);
    size_t at = 0;
    for (int i = 0; i < parts; i += 2) {
      const std::string mark = "text-" + std::to_string(i) + "-end";
      const size_t found = inlineRows.find(mark, at);
      ASSERT_NE(found, std::string::npos) << mark;
      at = found + mark.size();
      EXPECT_EQ(inlineRows.find(mark, at), std::string::npos) << mark;
    }
    EXPECT_EQ(inlineRows.find(".bin"), std::string::npos);
  }
}

// A stored name that climbs or holds URL syntax still names a file inside
// the part's folder, linked so that the browser asks for that file.
TEST_F(ReceivedMessageTest, AttachmentNamesStayInTheirFolder) {
  m_page.SetUserName("taro");
  CMimeEntity* message = ShowMessage("attachments.eml");
  const struct {
    const char* name;
    const char* link;
    const char* file;
  } cases[] = {
      {"..\\..\\..\\up.pdf", "../users/taro/cache/inbox/12/2/up.pdf", "inbox/12/2/up.pdf"},
      {"a/../b:c.pdf", "../users/taro/cache/inbox/12/2/c.pdf", "inbox/12/2/c.pdf"},
      {"50%?x.pdf", "../users/taro/cache/inbox/12/2/50%25%3Fx.pdf", "inbox/12/2/50%?x.pdf"},
  };
  for (const auto& c : cases) {
    message->GetPart(1)->SetAttachmentFileName(c.name);
    EXPECT_EQ(RenderText("<!--%REPEAT_MULTIATTACH%-->\r\n<!--%RcvMsg_AttachLink%-->\r\n"
                         "<!--%REPEATDONE_%-->"),
              std::string(c.link) + "\r\n../users/taro/cache/inbox/12/3/photo%201%23.JPG\r\n")
        << c.name;
    EXPECT_EQ(ReadFileBytes(CacheFile(std::string("users/taro/cache/") + c.file)), "%PDF-1.4 tiny")
        << c.name;
  }
  EXPECT_FALSE(fsys::Exists(CacheFile("up.pdf").c_str()));
  EXPECT_FALSE(fsys::Exists(CacheFile("users/up.pdf").c_str()));
  // Without a user there is no cache: no link, and no file anywhere.
  m_page.SetUserName("");
  EXPECT_EQ(RenderText("<!--%REPEAT_MULTIATTACH%-->\r\n<!--%RcvMsg_AttachLink%-->"
                       "<!--%RcvMsg_AttachDisp%-->\r\n<!--%REPEATDONE_%-->"),
            "../_default/_system/htmlform/images/attach.gif\r\n"
            "../_default/_system/htmlform/images/attach.gif\r\n");
}

}  // namespace
