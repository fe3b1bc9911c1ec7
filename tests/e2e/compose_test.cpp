// Replying and forwarding through qnhttpd: the compose page that the reply
// and forward buttons of a Japanese message open (recipients, subject
// prefixes, the quoted text, the forwarded attachments or the whole message),
// the mail templates, and what the SMTP server receives when the filled form
// is posted as a browser posts it (multipart, by curl).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#include "tests/e2e/curl_form.h"
#include "tests/e2e/sending_account.h"
#include "tests/support/mail_fields.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

std::string Sjis(const char* utf8) {
  return cp932::FromUtf8(utf8);
}
std::string Utf8(const std::string& sjis) {
  return cp932::ToUtf8(sjis);
}

std::string DataFile(const std::string& name) {
  return ReadFileBytes(std::string(QN_TEST_DATA) + "/compose/" + name);
}

// Sequence numbers 2 and 3: answers in the same thread, the first with a
// Reply-To.
const char kFollowUp[] =
    "From: sato@example.jp\r\n"
    "Reply-To: office@example.jp\r\n"
    "To: alice@example.com\r\n"
    "Subject: Re: =?ISO-2022-JP?B?GyRCOCtAUT1xJE5Bd0lVGyhC?=\r\n"
    "Date: Wed, 05 Jun 2024 09:00:00 +0900\r\n"
    "Message-Id: <followup@example.jp>\r\n"
    "In-Reply-To: <estimate-0604@example.jp>\r\n"
    "References: <thread-start@example.jp>\r\n"
    "  <estimate-0604@example.jp>\r\n"
    "\r\n"
    "Follow-up.\r\n";
const char kSecondFollowUp[] =
    "From: sato@example.jp\r\n"
    "To: alice@example.com\r\n"
    "Subject: Re[2]: =?ISO-2022-JP?B?GyRCOCtAUT1xJE5Bd0lVGyhC?=\r\n"
    "Date: Thu, 06 Jun 2024 09:00:00 +0900\r\n"
    "Message-Id: <followup2@example.jp>\r\n"
    "In-Reply-To: <followup@example.jp> (sato's note)\r\n"
    "\r\n"
    "Second follow-up.\r\n";

std::string Unescape(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (size_t at = 0; (at = text.find(entity, at)) != std::string::npos; ++at) {
      text.replace(at, strlen(entity), character);
    }
  }
  return text;
}

// The named controls of one form of a page that a browser without scripts
// would post: hidden and text inputs, ticked check boxes, text areas and the
// first option of each list. Shift_JIS values, as the page holds them.
struct PageForm {
  std::vector<std::pair<std::string, std::string>> fields;

  // The first value of that name; "" when there is none.
  std::string Get(const std::string& name) const {
    for (const auto& field : fields) {
      if (field.first == name) return field.second;
    }
    return "";
  }
  std::vector<std::string> All(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& field : fields) {
      if (field.first == name) values.push_back(field.second);
    }
    return values;
  }
  bool Has(const std::string& name) const { return !All(name).empty(); }
  void Set(const std::string& name, const std::string& value) {
    for (auto& field : fields) {
      if (field.first == name) field.second = value;
    }
  }
  // application/x-www-form-urlencoded.
  std::string Encoded() const {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
      out += (out.empty() ? "" : "&") + name + "=";
      for (unsigned char c : value) {
        if (isalnum(c) || c == '.' || c == '-' || c == '_') {
          out += char(c);
        } else {
          out += {'%', kHex[c >> 4], kHex[c & 15]};
        }
      }
    }
    return out;
  }
};

// The form of the page whose opening tag holds marker ("id=\"composeForm\"",
// "<TR class=\"user\">"), from the marker on.
PageForm FindForm(const std::string& page, const std::string& marker) {
  PageForm form;
  const size_t start = page.find(marker);
  if (start == std::string::npos) return form;
  const std::string html = page.substr(start, page.find("</FORM>", start) - start);
  // Shift_JIS trail bytes are never '"', '<' or '>': the patterns can walk the bytes.
  static const std::regex control(
      "<INPUT type=\"(\\w+)\"[^>]*? name=\"([^\"]*)\" value=\"([^\"]*)\"([^>]*)>|"
      "<TEXTAREA[^>]*? name=\"([^\"]*)\"[^>]*>([^<]*)</TEXTAREA>|"
      "<SELECT[^>]*? name=\"([^\"]*)\">\\s*<OPTION value=\"([^\"]*)\"");
  for (std::sregex_iterator it(html.begin(), html.end(), control), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      const bool ticked = m[4].str().find("checked") != std::string::npos;
      if (m[1] == "hidden" || m[1] == "text" || (m[1] == "checkbox" && ticked)) {
        form.fields.emplace_back(m[2], Unescape(m[3]));
      }
    } else if (m[5].matched) {
      // A browser drops one line end right after the opening tag.
      std::string text = m[6];
      if (text.rfind("\r\n", 0) == 0) text.erase(0, 2);
      if (text.rfind("\n", 0) == 0) text.erase(0, 1);
      form.fields.emplace_back(m[5], Unescape(text));
    } else {
      form.fields.emplace_back(m[7], Unescape(m[8]));
    }
  }
  return form;
}

// The first form of the page that sends command: a reading form names it
// in its first field ("qnpost?OpenForward" finds the forward button's form).
PageForm FindCommandForm(const std::string& page, const std::string& action) {
  const size_t start = action.find('?') + 1;
  const std::string command = action.substr(start, action.find('#', start) - start);
  return FindForm(page, "name=\"MfcISAPICommand\" value=\"" + command + "\"");
}

std::string WithoutLastLineEnds(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

class ComposeE2eTest : public SendingAccountTest {
 protected:
  void SetUp() override {
    SendingAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!CurlIsInstalled()) GTEST_SKIP() << "/usr/bin/curl is not installed";
    ASSERT_TRUE(m_dovecot.Deliver("alice", DataFile("estimate.eml")));
    ASSERT_TRUE(m_dovecot.Deliver("alice", kFollowUp));
    ASSERT_TRUE(m_dovecot.Deliver("alice", kSecondFollowUp));
    m_list = Post("qnpull?MailList", "UserName=alice&Digest=---&Mailbox=inbox").body;
  }

  // Opens message seqNo from a mailbox's list and presses its button that
  // posts to action: the compose page that comes back. The list's script
  // adds the unique id the list gives the message; without scripts the
  // message is opened by its number alone.
  std::string Answer(const std::string& action, int seqNo, const std::string& mailbox = "inbox",
                     bool scripts = true) {
    const std::string list =
        mailbox == "inbox"
            ? m_list
            : Post("qnpull?MailList", "UserName=alice&Digest=---&Mailbox=" + mailbox).body;
    std::smatch uid;
    const std::regex row("name=\"SeqNo\" value=\"" + std::to_string(seqNo) +
                         "\" data-uid=\"([^\"]+)\"");
    EXPECT_TRUE(std::regex_search(list, uid, row)) << list;
    const std::string posted = scripts ? uid[1].str() : "";
    const HttpReply message =
        Post("qnpull?OpenMail", "UserName=alice&Digest=---&Mailbox=" + mailbox +
                                    "&SeqNo=" + std::to_string(seqNo) + "&UID=" + posted);
    const PageForm button = FindCommandForm(message.body, action);
    EXPECT_EQ(button.Get("SeqNo"), std::to_string(seqNo)) << action << "\n" << message.body;
    EXPECT_EQ(button.Get("UID"), posted);
    const HttpReply page = Post(action.substr(0, action.find('#')), button.Encoded());
    EXPECT_EQ(page.status, 200);
    return page.body;
  }
  static PageForm ComposeForm(const std::string& page) {
    return FindForm(page, "id=\"composeForm\"");
  }

  // Posts the compose form as the browser does, with files to upload
  // (curl's "-F" values: "flAttach=@path;filename=name").
  HttpReply Send(const PageForm& form, const std::vector<std::string>& files = {}) {
    std::vector<std::string> args;
    for (const auto& [name, value] : form.fields)
      args.insert(args.end(), {"--form-string", name + "=" + value});
    for (const std::string& file : files) args.insert(args.end(), {"--form", file});
    return CurlPost(m_server.Port(), "qnpost?SendMailWithAttach", m_session.Digest(), args);
  }
  // The one message the SMTP server got, as a mail reader reads it.
  MailFields Received(smtptest::ReceivedMail* mail = nullptr) {
    EXPECT_TRUE(m_smtp.WaitForMessages(1)) << m_server.Log();
    const std::vector<smtptest::ReceivedMail> mails = m_smtp.Messages();
    if (mails.size() != 1) {
      ADD_FAILURE() << mails.size() << " messages arrived";
      return MailFields();
    }
    if (mail) *mail = mails[0];
    return ReadMailFields(mails[0].data);
  }

  std::string m_list;  // the inbox's message list page
};

TEST_F(ComposeE2eTest, ReplyPagesAddressTheSenderAndTheOtherRecipients) {
  const struct {
    const char* button;
    int seqNo;
    const char* replyHeaderToCc;
    const char* bccToSelf;
    const char *to, *cc, *bcc;
  } cases[] = {
      // alice's own address is left out of the recipients she answers.
      {"qnpost?OpenReply", 1, "FALSE", "FALSE", "sato@example.jp, kimura@example.jp",
       "yamada@example.jp", ""},
      {"qnpost?OpenReply", 1, "TRUE", "TRUE", "sato@example.jp",
       "kimura@example.jp, yamada@example.jp", "alice@example.com"},
      // The sender-only button opens the same page; its script trims it.
      {"qnpost?OpenReply#sender", 1, "FALSE", "FALSE", "sato@example.jp, kimura@example.jp",
       "yamada@example.jp", ""},
      {"qnpost?OpenReply", 2, "FALSE", "FALSE", "office@example.jp", "", ""},
      {"qnpost?OpenForward", 1, "FALSE", "TRUE", "", "", "alice@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " of message " + std::to_string(c.seqNo));
    SetUserSettings({{"ReplyHeaderToCc", c.replyHeaderToCc}, {"BccToSelf", c.bccToSelf}});
    const PageForm form = ComposeForm(Answer(c.button, c.seqNo));
    EXPECT_EQ(form.Get("txToAddress"), c.to);
    EXPECT_EQ(form.Get("txCcAddress"), c.cc);
    EXPECT_EQ(form.Get("txBccAddress"), c.bcc);
  }
}

TEST_F(ComposeE2eTest, AReplyQuotesTheMessageAndRefersToIt) {
  const std::string page = Answer("qnpost?OpenReply", 1);
  const PageForm form = ComposeForm(page);
  EXPECT_EQ(form.Get("References"), "<estimate-0604@example.jp>");
  EXPECT_EQ(form.Get("Next"), "sent.kpx");
  EXPECT_EQ(form.Get("Error"), "back.kpx");
  EXPECT_NE(page.find("enctype=\"multipart/form-data\""), std::string::npos);
  // As many file inputs as the user's MaxAttachFiles.
  const std::regex fileInput("<INPUT type=\"file\" name=\"flAttach\"");
  EXPECT_EQ(std::distance(std::sregex_iterator(page.begin(), page.end(), fileInput),
                          std::sregex_iterator()),
            3);
  const std::string body = Utf8(form.Get("taMessageBody"));
  EXPECT_TRUE(InOrder(body, {"佐藤 花子 <sato@example.jp> wrote:\r\n", "> アリス様\r\n",
                             "> 見積書をお送りします。\r\n",
                             "> ご確認のほど、よろしくお願いいたします。\r\n", "> 佐藤\r\n"}))
      << body;
  // The way back to the answered message.
  const PageForm back = FindCommandForm(page, "qnpull?OpenMail");
  EXPECT_EQ(back.Get("SeqNo"), "1");
  EXPECT_EQ(back.Get("Mailbox"), "inbox");
}

// A reply names the message it answers and the thread before it; every
// letter has an id of its own, at the sender's domain.
TEST_F(ComposeE2eTest, RepliesCarryTheThreadAndEveryLetterItsOwnId) {
  const struct {
    int seqNo;
    const char* references;  // the thread the answered message ends
  } cases[] = {
      {1, "<estimate-0604@example.jp>"},
      {2, "<thread-start@example.jp> <estimate-0604@example.jp> <followup@example.jp>"},
      // Without References, an In-Reply-To of one id begins the thread.
      {3, "<followup@example.jp> <followup2@example.jp>"},
  };
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    SCOPED_TRACE("reply to message " + std::to_string(c.seqNo));
    const std::string references = c.references;
    const std::string parent = references.substr(references.rfind('<'));
    const HttpReply sent = Send(ComposeForm(Answer("qnpost?OpenReply", c.seqNo)));
    EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
    ASSERT_TRUE(m_smtp.WaitForMessages(ids.size() + 1)) << m_server.Log();
    const smtptest::ReceivedMail mail = m_smtp.Messages()[ids.size()];
    MailFields fields = ReadMailFields(mail.data);
    EXPECT_EQ(fields["in-reply-to"], parent) << mail.data;
    EXPECT_EQ(fields["references"], references);
    ids.push_back(fields["message-id"]);
    EXPECT_TRUE(std::regex_match(ids.back(), std::regex("<[0-9a-f.]{20,}@example\\.com>")))
        << ids.back();
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
}

TEST_F(ComposeE2eTest, SubjectPrefixesCountTheReplies) {
  const struct {
    const char* button;
    int seqNo;
    const char* next;  // ReplyNext or ForwardNext
    const char* subject;
  } cases[] = {
      {"qnpost?OpenReply", 1, "", "Re: 見積書の送付"},
      {"qnpost?OpenReply", 2, "", "Re: Re: 見積書の送付"},
      {"qnpost?OpenReply", 1, "\"Re[%d]: \"", "Re: 見積書の送付"},
      {"qnpost?OpenReply", 2, "\"Re[%d]: \"", "Re[2]: 見積書の送付"},
      {"qnpost?OpenReply", 3, "\"Re[%d]: \"", "Re[3]: 見積書の送付"},
      {"qnpost?OpenForward", 1, "", "FW: 見積書の送付"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " of message " + std::to_string(c.seqNo) + " next " +
                 c.next);
    SetUserSettings({{"ReplyNext", c.next}, {"ForwardNext", c.next}});
    EXPECT_EQ(Utf8(ComposeForm(Answer(c.button, c.seqNo)).Get("txSubject")), c.subject);
  }
}

TEST_F(ComposeE2eTest, AReplyToAllArrivesAsThePageFilledIt) {
  PageForm form = ComposeForm(Answer("qnpost?OpenReply", 1));
  form.Set("taMessageBody", Sjis("佐藤様\r\n承知しました。\r\n\r\n") + form.Get("taMessageBody"));
  const HttpReply sent = Send(form);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;

  smtptest::ReceivedMail mail;
  MailFields fields = Received(&mail);
  EXPECT_EQ(mail.rcptTos, (std::vector<std::string>{"sato@example.jp", "kimura@example.jp",
                                                    "yamada@example.jp"}));
  EXPECT_EQ(fields["subject"], "Re: 見積書の送付") << mail.data;
  EXPECT_EQ(fields["to"], "sato@example.jp, kimura@example.jp");
  EXPECT_EQ(fields["cc"], "yamada@example.jp");
  EXPECT_EQ(fields["in-reply-to"], "<estimate-0604@example.jp>");
  EXPECT_EQ(fields["references"], "<estimate-0604@example.jp>");
  EXPECT_TRUE(InOrder(fields["body"], {"佐藤様\n承知しました。\n", "wrote:\n", "> アリス様\n",
                                       "> 見積書をお送りします。\n"}))
      << fields["body"];
  EXPECT_EQ(fields["attachments"], "");
}

TEST_F(ComposeE2eTest, ForwardPagesOfferWhatForwardBodyChooses) {
  const struct {
    const char* forwardBody;
    size_t checkBoxes;
    bool wholeMessage;
    bool quotesText;
  } cases[] = {
      // A quoted forward carries the attachments, ticked.
      {"0", 2, false, true},
      {"1", 2, false, true},
      {"2", 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("ForwardBody=") + c.forwardBody);
    SetUserSettings({{"ForwardBody", c.forwardBody}});
    const std::string page = Answer("qnpost?OpenForward", 1);
    const PageForm form = ComposeForm(page);
    const std::vector<std::string> ticked = form.All("ckAttach");
    ASSERT_EQ(ticked.size(), c.checkBoxes) << page;
    if (c.checkBoxes) {
      EXPECT_EQ(ticked[0].rfind("application/octet-stream:", 0), 0u) << ticked[0];
      EXPECT_EQ(ticked[1].rfind("image/png:", 0), 0u) << ticked[1];
      EXPECT_TRUE(InOrder(page, {"> estimate.bin</LABEL>", "> photo.png</LABEL>"}));
    }
    EXPECT_EQ(form.Has("ForwardMessage"), c.wholeMessage);
    EXPECT_EQ(page.find(Sjis("そのまま添付して転送します。")) != std::string::npos, c.wholeMessage);
    const std::string body = Utf8(form.Get("taMessageBody"));
    EXPECT_EQ(InOrder(body, {"------- Forwarded Message\r\n", "見積書をお送りします。\r\n",
                             "------- End of Forwarded Message"}),
              c.quotesText)
        << body;
  }
}

// A reply and a quoted forward carry the text the message page shows:
// decoded, of an alternative the plain part, HTML as readable text without
// its tags, styles or scripts; never the transfer encoding or the structure.
TEST_F(ComposeE2eTest, RepliesAndForwardsQuoteTheTextThePageShows) {
  ASSERT_TRUE(m_dovecot.Deliver("alice", DataFile("schedule.eml")));  // 4
  ASSERT_TRUE(m_dovecot.Deliver("alice", DataFile("notice.eml")));    // 5
  m_list = Post("qnpull?MailList", "UserName=alice&Digest=---&Mailbox=inbox").body;
  const std::vector<std::string> raw = {"GyRC", "=_alt",  "=_mixed", "Content-", "<p>",
                                        "<b>",  "hidden", "display", "Notice",   "alert"};
  const struct {
    const char* button;
    int seqNo;
    std::vector<std::string> lines;  // in order
  } cases[] = {
      {"qnpost?OpenReply",
       4,
       {"wrote:\r\n", "> 山田様\r\n", "> 来週の打ち合わせの日程をお送りします。\r\n",
        "> 資料を添付します。\r\n", "> 佐藤\r\n"}},
      {"qnpost?OpenReply",
       5,
       {"> お知らせ & ご案内\r\n", "> <重要> 営業時間が 変わります。\r\n", "> 月曜 10時\r\n",
        "> 火曜 11時\r\n"}},
      {"qnpost?OpenForward",
       4,
       {"------- Forwarded Message\r\n", "山田様\r\n", "来週の打ち合わせの日程をお送りします。\r\n",
        "佐藤\r\n", "------- End of Forwarded Message"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " of message " + std::to_string(c.seqNo));
    const std::string body = Utf8(ComposeForm(Answer(c.button, c.seqNo)).Get("taMessageBody"));
    EXPECT_TRUE(InOrder(body, c.lines)) << body;
    for (const std::string& text : raw) EXPECT_EQ(body.find(text), std::string::npos) << text;
  }

  // The forward carries the attachment, ticked, and the text as shown.
  PageForm form = ComposeForm(Answer("qnpost?OpenForward", 4));
  const std::vector<std::string> ticked = form.All("ckAttach");
  ASSERT_EQ(ticked.size(), 1u);
  EXPECT_EQ(ticked[0].rfind("application/pdf:", 0), 0u) << ticked[0];
  form.Set("txToAddress", "bob@example.net");
  const HttpReply sent = Send(form);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  smtptest::ReceivedMail mail;
  MailFields fields = Received(&mail);
  EXPECT_TRUE(InOrder(fields["body"], {"山田様\n", "来週の打ち合わせの日程をお送りします。\n"}))
      << fields["body"];
  EXPECT_EQ(fields["attachments"], ReadMailFields(DataFile("schedule.eml"))["attachments"])
      << mail.data;
}

TEST_F(ComposeE2eTest, ForwardedAttachmentsArriveByteForByte) {
  SetUserSettings({{"ForwardBody", "1"}});
  PageForm form = ComposeForm(Answer("qnpost?OpenForward", 1));
  form.Set("txToAddress", "bob@example.net");
  const HttpReply sent = Send(form);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;

  MailFields original = ReadMailFields(DataFile("estimate.eml"));
  ASSERT_EQ(original["attachments"].find("estimate.bin="), 0u) << original["attachments"];
  smtptest::ReceivedMail mail;
  MailFields fields = Received(&mail);
  EXPECT_EQ(mail.rcptTos, std::vector<std::string>{"bob@example.net"});
  EXPECT_EQ(fields["subject"], "FW: 見積書の送付");
  EXPECT_EQ(fields["attachments"], original["attachments"]) << mail.data;
}

TEST_F(ComposeE2eTest, AForwardedWholeMessageReadsBackAsTheOriginal) {
  SetUserSettings({{"ForwardBody", "2"}});
  PageForm form = ComposeForm(Answer("qnpost?OpenForward", 1));
  form.Set("txToAddress", "bob@example.net");
  form.Set("taMessageBody", Sjis("転送します。\r\n"));
  const HttpReply sent = Send(form);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;

  smtptest::ReceivedMail mail;
  MailFields fields = Received(&mail);
  EXPECT_EQ(WithoutLastLineEnds(fields["body"]), "転送します。") << mail.data;
  EXPECT_NE(fields["parts"].find("message/rfc822"), std::string::npos) << fields["parts"];
  const MailFields original = ReadMailFields(DataFile("estimate.eml"));
  ASSERT_NE(original.at("attachments"), "");
  for (const auto& [name, value] : original) {
    if (name == "subject-lines" || name == "date-age") continue;
    EXPECT_EQ(fields["embedded-" + name], value) << name;
  }
}

// The attached message of a received mail: the bytes between the head of
// its message/rfc822 part and the mail's own boundary that ends the part.
std::string AttachedMessage(const std::string& mail) {
  std::smatch outer;
  if (!std::regex_search(mail, outer, std::regex("boundary=\"([^\"]+)\""))) return "";
  const size_t type = mail.find("Content-Type: message/rfc822");
  const size_t start = type == std::string::npos ? type : mail.find("\r\n\r\n", type);
  if (start == std::string::npos) return "";
  const size_t end = mail.find("\r\n--" + outer[1].str(), start + 4);
  return end == std::string::npos ? "" : mail.substr(start + 4, end - start - 4);
}

// A POP account keeps its messages in the user's own mail folders; only one
// opened by its unique id has a copy in the cache too. A whole message
// forwarded from the inbox or from the mailbox it was moved to, opened
// either way, arrives attached as it was received.
TEST_F(ComposeE2eTest, AWholeMessageIsForwardedFromTheMailboxItLiesIn) {
  SetUserSettings({{"ForwardBody", "2"}});
  std::smatch uid;
  ASSERT_TRUE(std::regex_search(m_list, uid, std::regex("value=\"1\" data-uid=\"([^\"]+)\"")));
  ASSERT_EQ(Post("qnpull?CreateMailbox", "UserName=alice&Digest=---&Mailbox=work").status, 200);
  const struct {
    const char* mailbox;
    int seqNo;
    bool scripts;
    const char* original;
  } cases[] = {
      {"inbox", 2, true, kFollowUp},
      {"inbox", 3, false, kSecondFollowUp},
      {"work", 1, false, nullptr},  // estimate.eml, moved there
  };
  size_t sends = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mailbox) + (c.scripts ? "" : " without scripts"));
    if (!c.original) {
      ASSERT_EQ(Post("qnpull?MoveMail",
                     "UserName=alice&Digest=---&SrcMailbox=inbox&DstMailbox=work&SeqNo=1&UID=" +
                         uid[1].str())
                    .status,
                200);
    }
    PageForm form = ComposeForm(Answer("qnpost?OpenForward", c.seqNo, c.mailbox, c.scripts));
    form.Set("txToAddress", "bob@example.net");
    const HttpReply sent = Send(form);
    EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;

    ASSERT_TRUE(m_smtp.WaitForMessages(++sends)) << m_server.Log();
    const std::string received = m_smtp.Messages().back().data;
    const std::string original = c.original ? c.original : DataFile("estimate.eml");
    EXPECT_EQ(AttachedMessage(received), original);
    MailFields fields = ReadMailFields(received);
    for (const auto& [name, value] : ReadMailFields(original)) {
      if (name == "subject-lines" || name == "date-age") continue;
      EXPECT_EQ(fields["embedded-" + name], value) << name;
    }
  }
}

// The signature list offers "none" and the signatures the user's settings
// hold, under their entry numbers; the one chosen signs the letter.
TEST_F(ComposeE2eTest, TheComposePageOffersTheUsersOwnSignatures) {
  m_install.Write("users/alice/formal.txt", Sjis("-- \r\n山田 アリス\r\n"));
  m_install.Write("users/alice/short.txt", "-- alice\r\n");
  const struct {
    std::vector<ProfileKeyValue> settings;
    std::vector<std::string> options;  // value:label
  } cases[] = {
      {{{"Signature", ""}}, {"-1:付けない"}},
      {{{"Signature", "3"},
        {"Signature0", "formal.txt"},
        {"Signature1", ""},
        {"Signature2", "short.txt"}},
       {"-1:付けない", "0:署名 formal.txt", "2:署名 short.txt"}},
  };
  const std::regex option("<OPTION value=\"([^\"]*)\">([^<]*)</OPTION>");
  for (const auto& c : cases) {
    const std::string own = m_install.Path() + "/users/alice/userinfo.ini";
    ASSERT_TRUE(WriteProfileStrings(own.c_str(), "Settings", c.settings.data(), c.settings.size()));
    // The new letter's page and a mail template's page.
    const std::pair<const char*, const char*> pages[] = {
        {"qnpost?OpenSend", ""},
        {"qnpost?GetTemplate", "&TemplateType=0&FileName=meeting_notice.kmx"}};
    for (const auto& [command, more] : pages) {
      const std::string page = Post(command, std::string("UserName=alice&Digest=---") + more).body;
      const size_t start = page.find("name=\"slSignature\"");
      ASSERT_NE(start, std::string::npos) << page;
      const std::string select = page.substr(start, page.find("</SELECT>", start) - start);
      std::vector<std::string> offered;
      for (std::sregex_iterator it(select.begin(), select.end(), option), end; it != end; ++it)
        offered.push_back((*it)[1].str() + ":" + Utf8((*it)[2].str()));
      EXPECT_EQ(offered, c.options) << command;
    }
  }
  PageForm form = ComposeForm(Post("qnpost?OpenSend", "UserName=alice&Digest=---").body);
  form.Set("txToAddress", "bob@example.net");
  form.Set("taMessageBody", "hello\r\n");
  form.Set("slSignature", "2");
  const HttpReply sent = Send(form);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  EXPECT_EQ(WithoutLastLineEnds(Received()["body"]), "hello\n\n-- alice");
}

TEST_F(ComposeE2eTest, MailTemplatesFillTheComposeForm) {
  m_install.Write("users/alice/template/order.kmx", Sjis("X-Title: 発注のお願い\r\n"
                                                         "To: order@example.jp\r\n"
                                                         "Cc: buyer@example.jp\r\n"
                                                         "Subject: 部品の発注\r\n"
                                                         "\r\n"
                                                         "ご担当者様\r\n"
                                                         "下記の部品を発注いたします。\r\n"));
  // Without its title line a file is no template.
  m_install.Write("users/alice/template/notes.kmx", "Subject: notes\r\n\r\nnot listed\r\n");

  const HttpReply list = Post("qnpost?ListTemplate", "UserName=alice&Digest=---");
  ASSERT_EQ(list.status, 200);
  const PageForm shared = FindForm(list.body, "<TR class=\"system\">");
  EXPECT_EQ(shared.Get("TemplateType"), "0");
  EXPECT_EQ(shared.Get("FileName"), "meeting_notice.kmx");
  const PageForm own = FindForm(list.body, "<TR class=\"user\">");
  EXPECT_EQ(own.Get("TemplateType"), "2");
  EXPECT_EQ(own.Get("FileName"), "order.kmx");
  EXPECT_TRUE(InOrder(list.body, {Sjis("会議のご案内"), Sjis("発注のお願い")})) << list.body;
  EXPECT_EQ(list.body.find("notes.kmx"), std::string::npos);

  // The shipped sample: its subject is an encoded word.
  const PageForm meeting = ComposeForm(Post("qnpost?GetTemplate", shared.Encoded()).body);
  EXPECT_EQ(Utf8(meeting.Get("txSubject")), "会議のご案内");
  EXPECT_TRUE(InOrder(Utf8(meeting.Get("taMessageBody")),
                      {"関係者各位\r\n", "下記のとおり会議を開催いたします。"}));

  const HttpReply page = Post("qnpost?GetTemplate", own.Encoded());
  PageForm form = ComposeForm(page.body);
  EXPECT_EQ(form.Get("txToAddress"), "order@example.jp") << page.body;
  EXPECT_EQ(form.Get("txCcAddress"), "buyer@example.jp");
  EXPECT_EQ(Utf8(form.Get("txSubject")), "部品の発注");
  EXPECT_EQ(Utf8(form.Get("taMessageBody")), "ご担当者様\r\n下記の部品を発注いたします。\r\n");
  const HttpReply sent = Send(form);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  smtptest::ReceivedMail mail;
  MailFields fields = Received(&mail);
  EXPECT_EQ(mail.rcptTos, (std::vector<std::string>{"order@example.jp", "buyer@example.jp"}));
  EXPECT_EQ(fields["subject"], "部品の発注") << mail.data;
  EXPECT_EQ(WithoutLastLineEnds(fields["body"]), "ご担当者様\n下記の部品を発注いたします。");
}

// Cc or Bcc alone address a letter. A letter to no one comes back filled as
// it was, with a message that names the fields, and every form of that page
// carries the user: sent again with a To, it goes; back to the inbox works.
TEST_F(ComposeE2eTest, ALetterToNoOneComesBackAndCcAloneIsEnough) {
  PageForm form = ComposeForm(Post("qnpost?OpenSend", "UserName=alice&Digest=---").body);
  form.Set("txToAddress", "");
  form.Set("txCcAddress", "kimura@example.jp");
  form.Set("txSubject", "cc only");
  form.Set("taMessageBody", "hi\r\n");
  HttpReply sent = Send(form);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  ASSERT_TRUE(m_smtp.WaitForMessages(1)) << m_server.Log();
  EXPECT_EQ(m_smtp.Messages()[0].rcptTos, std::vector<std::string>{"kimura@example.jp"});

  form.Set("txCcAddress", " , ");
  form.Set("txSubject", Sjis("宛先なし"));
  const HttpReply refused = Send(form);
  EXPECT_NE(refused.body.find(Sjis("宛先が入力されていません。To、Cc、Bcc のいずれかに")),
            std::string::npos)
      << refused.body;
  const PageForm back = FindCommandForm(refused.body, "qnpull?MailList");
  EXPECT_EQ(back.Get("UserName"), "alice") << refused.body;
  EXPECT_NE(back.Get("Digest"), "");
  PageForm again = ComposeForm(refused.body);
  EXPECT_EQ(again.Get("UserName"), "alice");
  EXPECT_EQ(again.Get("txCcAddress"), " , ");
  EXPECT_EQ(again.Get("txSubject"), Sjis("宛先なし"));
  EXPECT_EQ(again.Get("taMessageBody"), "hi\r\n");

  again.Set("txToAddress", "sato@example.jp");
  sent = Send(again);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  ASSERT_TRUE(m_smtp.WaitForMessages(2)) << m_server.Log();
  const smtptest::ReceivedMail mail = m_smtp.Messages()[1];
  EXPECT_EQ(mail.rcptTos, std::vector<std::string>{"sato@example.jp"});
  EXPECT_EQ(ReadMailFields(mail.data)["subject"], "宛先なし");
  const HttpReply inbox = Post("qnpull?MailList", back.Encoded());
  EXPECT_EQ(inbox.status, 200);
  EXPECT_NE(inbox.body.find("data-uid="), std::string::npos) << inbox.body;
}

// A send refused for an address-book reference no book holds answers with
// the letter in a form again, exactly as written (markup stays text); put
// right, that form sends it.
TEST_F(ComposeE2eTest, ARefusedLetterComesBackToBePutRight) {
  PageForm form = ComposeForm(Post("qnpost?OpenSend", "UserName=alice&Digest=---").body);
  ASSERT_TRUE(form.Has("txToAddress"));
  const std::string subject = Sjis("<b>見積</b> &amp; \"x\"");
  const std::string body = Sjis("\r\n佐藤様\r\n</TEXTAREA><script>alert(1)</script>\r\n");
  form.Set("txToAddress", Sjis("\"友人:次郎\""));
  form.Set("txCcAddress", "kimura@example.jp");
  form.Set("txBccAddress", "");
  form.Set("txSubject", subject);
  form.Set("taMessageBody", body);
  const HttpReply refused = Send(form);
  EXPECT_NE(refused.body.find(Sjis("送信できませんでした")), std::string::npos) << refused.body;
  EXPECT_EQ(refused.body.find("<script>alert"), std::string::npos);
  PageForm again = ComposeForm(refused.body);
  EXPECT_EQ(again.Get("txToAddress"), Sjis("\"友人:次郎\""));
  EXPECT_EQ(again.Get("txCcAddress"), "kimura@example.jp");
  EXPECT_EQ(again.Get("txBccAddress"), "");
  EXPECT_EQ(again.Get("txSubject"), subject);
  EXPECT_EQ(again.Get("taMessageBody"), body);
  EXPECT_EQ(again.Get("Error"), "back.kpx");

  again.Set("txToAddress", "sato@example.jp");
  const HttpReply sent = Send(again);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  smtptest::ReceivedMail mail;
  MailFields fields = Received(&mail);
  EXPECT_EQ(mail.rcptTos, (std::vector<std::string>{"sato@example.jp", "kimura@example.jp"}));
  EXPECT_EQ(fields["subject"], "<b>見積</b> &amp; \"x\"") << mail.data;
  EXPECT_EQ(WithoutLastLineEnds(fields["body"]), "\n佐藤様\n</TEXTAREA><script>alert(1)</script>");
}

}  // namespace
}  // namespace e2e
