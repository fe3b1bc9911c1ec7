// Sending mail through qnhttpd: alice logs in against a real dovecot and
// sends through a real SMTP server (aiosmtpd), both started here. What the
// server receives is read back with python's email package.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/sending_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/mail_fields.h"
#include "tests/support/smtp_fixture.h"

namespace e2e {
namespace {

std::string Sjis(const char* utf8) {
  return cp932::FromUtf8(utf8);
}

// Form encoding of bytes as a browser sends a Shift_JIS page's form.
std::string FormValue(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (isalnum(c) || c == '.' || c == '-' || c == '_' || c == '@') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The text without its last line ends.
std::string Lines(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

class SendE2eTest : public SendingAccountTest {
 protected:
  void SetUp() override {
    SendingAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string fullName = Sjis("山田, 太郎");
    SetUserSettings({{"FullName", fullName.c_str()}});
  }

  // The compose form's send, with alice's hidden fields.
  HttpReply Send(const std::string& form) {
    return Post("qnpost?SendMailNoAttach", "UserName=alice&Digest=---&" + form);
  }
};

TEST_F(SendE2eTest, AJapaneseMessageReachesItsRecipientsAsWritten) {
  const std::string subject = Sjis("来週の会議について");
  // Half-width kana leave as their full-width twins: ISO-2022-JP has none.
  const std::string body = Sjis("田中様\r\nｶﾀｶﾅの資料を送ります。\r\n");
  HttpReply sent = Send(
      "Next=sent.kpx&txToAddress=bob@example.com&txCcAddress=carol@example.com"
      "&txBccAddress=dave@example.com&txSubject=" +
      FormValue(subject) + "&taMessageBody=" + FormValue(body));
  ASSERT_EQ(sent.status, 200);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;

  ASSERT_TRUE(m_smtp.WaitForMessages(1)) << m_server.Log();
  const smtptest::ReceivedMail mail = m_smtp.Messages()[0];
  EXPECT_EQ(mail.mailFrom, "alice@example.com");
  EXPECT_EQ(mail.rcptTos,
            (std::vector<std::string>{"bob@example.com", "carol@example.com", "dave@example.com"}));
  MailFields fields = ReadMailFields(mail.data);
  EXPECT_EQ(fields["from-name"], "山田, 太郎") << mail.data;
  EXPECT_EQ(fields["from-address"], "alice@example.com");
  EXPECT_EQ(fields["subject"], "来週の会議について");
  EXPECT_EQ(fields["body-charset"], "iso-2022-jp");
  EXPECT_EQ(Lines(fields["body"]), "田中様\nカタカナの資料を送ります。");
  EXPECT_EQ(fields["cc"], "carol@example.com");
  EXPECT_EQ(fields["bcc-count"], "0");
  EXPECT_EQ(mail.data.find("dave@"), std::string::npos);  // Bcc stays in the envelope
  EXPECT_EQ(fields["date-zone"], "+0900") << fields["date"];
  EXPECT_EQ(fields["date-weekday"], "yes") << fields["date"];
  const std::string age = fields["date-age"];  // seconds from the Date to now
  EXPECT_TRUE(!age.empty() && std::abs(std::stol(age)) < 300) << fields["date"];
}

// What the user wrote is what a reader reads: names with quoted pairs or a
// ':', subjects of Japanese and digits, folds, lines past SMTP's 998 octets,
// and a letter with no To at all.
TEST_F(SendE2eTest, ReadersReadWhatWasWritten) {
  const std::string url = "https://example.com/" + std::string(1500, 'q');
  const std::string longJapanese =
      std::string(600, 'x') + "日本語の長い行。" + std::string(600, 'y');
  std::string longSubject = "Re:";
  for (int i = 0; i < 12; ++i)
    longSubject += " word" + std::to_string(i) + " 予定" + std::to_string(i);
  const struct {
    const char* label;
    std::string to, cc, subject, body;
    std::vector<std::string> rcptTos;
    std::vector<std::pair<const char*, std::string>> fields;  // as python reads them
  } cases[] = {
      {"quoted pairs in a name",
       "\"O'Brien, Pat \\\"PJ\\\"\" <pat@example.com>",
       "",
       "x",
       "hi",
       {"pat@example.com"},
       {{"to-mailboxes", "O'Brien, Pat \"PJ\" <pat@example.com>"}}},
      {"a name holding ':'",
       "\"Sales: Tokyo\" <sales@example.org>",
       "",
       "x",
       "hi",
       {"sales@example.org"},
       {{"to-mailboxes", "Sales: Tokyo <sales@example.org>"}}},
      {"Japanese against digits",
       "bob@example.com",
       "",
       "Re: 日程 10時から11時まで",
       "hi",
       {"bob@example.com"},
       {{"subject", "Re: 日程 10時から11時まで"}}},
      {"a folded subject",
       "bob@example.com",
       "",
       longSubject,
       "hi",
       {"bob@example.com"},
       {{"subject", longSubject}}},
      {"lines past 998 octets",
       "bob@example.com",
       "",
       "x",
       "see\r\n" + url + "\r\n" + longJapanese + "\r\n.\r\nend",
       {"bob@example.com"},
       {{"body", "see\n" + url + "\n" + longJapanese + "\n.\nend\n"}}},
      {"only Cc",
       "",
       "carol@example.com",
       "x",
       "hi",
       {"carol@example.com"},
       {{"to", ""}, {"cc", "carol@example.com"}}},
  };
  size_t count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HttpReply sent = Send("Next=sent.kpx&txToAddress=" + FormValue(Sjis(c.to.c_str())) +
                          "&txCcAddress=" + FormValue(c.cc) +
                          "&txSubject=" + FormValue(Sjis(c.subject.c_str())) +
                          "&taMessageBody=" + FormValue(Sjis(c.body.c_str())));
    ASSERT_EQ(sent.status, 200);
    EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
    ASSERT_TRUE(m_smtp.WaitForMessages(++count)) << m_server.Log();
    const smtptest::ReceivedMail mail = m_smtp.Messages()[count - 1];
    EXPECT_EQ(mail.rcptTos, c.rcptTos);
    MailFields fields = ReadMailFields(mail.data);
    for (const auto& [name, value] : c.fields)
      EXPECT_EQ(fields[name], value) << name << "\n" << mail.data;
    // SMTP carries no line over 998 octets, and a fold only breaks a line.
    for (size_t at = 0, end; (end = mail.data.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      EXPECT_LE(end - at, 998u) << mail.data.substr(at, 80);
    }
    EXPECT_EQ(mail.data.find("\r\n\t"), std::string::npos) << mail.data;
  }
}

TEST_F(SendE2eTest, LineBreaksInFieldsStartNoHeaderAndNoCommand) {
  HttpReply sent =
      Send("Next=sent.kpx&txToAddress=bob@example.com&txSubject=" +
           FormValue("Hello\r\nBcc: eve@example.com\r\nX-Injected: yes") + "&taMessageBody=hi");
  ASSERT_EQ(sent.status, 200);
  ASSERT_TRUE(m_smtp.WaitForMessages(1)) << m_server.Log();
  const smtptest::ReceivedMail mail = m_smtp.Messages()[0];
  EXPECT_EQ(mail.rcptTos, std::vector<std::string>{"bob@example.com"});
  MailFields fields = ReadMailFields(mail.data);
  EXPECT_EQ(fields["subject-lines"], "1") << mail.data;
  EXPECT_EQ(fields["bcc-count"], "0");
  EXPECT_EQ(mail.data.find("\r\nX-Injected:"), std::string::npos) << mail.data;

  // A line break inside the address would be a command of its own.
  HttpReply refused =
      Send("Next=sent.kpx&txToAddress=" + FormValue("bob@example.com\r\nRCPT TO:eve@example.com") +
           "&txSubject=x&taMessageBody=hi");
  EXPECT_EQ(refused.status, 200);
  EXPECT_NE(refused.body.find(Sjis("送信できませんでした")), std::string::npos) << refused.body;
  EXPECT_FALSE(m_smtp.WaitForMessages(2, 500));
}

// A form that names no page for after the send: the message goes, and the
// missing template ("~") ends the request in the bare error page of 17.
TEST_F(SendE2eTest, ASendWithoutNextEndsInTheBareErrorPage) {
  HttpReply reply = Send("txToAddress=bob@example.com&txSubject=x&taMessageBody=hi");
  // The page, not the send, failed: a server error naming what was missing.
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("missing: _default/_system/htmlform/"), std::string::npos)
      << reply.body;
  EXPECT_NE(reply.body.find("ERROR!!<BR>\r\n" + Sjis("指定されたファイルにアクセスできません。")),
            std::string::npos)
      << reply.body;
  EXPECT_TRUE(m_smtp.WaitForMessages(1));
}

// A Signature entry names a file of alice's folder: only a text file of her
// own goes out, never the session record (its LoginTime and AgentKey), the
// settings or the mail the system keeps there.
TEST_F(SendE2eTest, ASignatureIsNeverAFileTheSystemKeeps) {
  m_install.Write("users/alice/sig.txt", "Alice of Example\r\n");
  m_install.Write("users/alice/cache/127.0.0.1/inbox/m1/attach.txt", "cached mail part\r\n");
  SetUserSettings({{"Signature", "6"},
                   {"Signature0", "sig.txt"},
                   {"Signature1", "access.ini"},
                   {"Signature2", "ACCESS.INI"},
                   {"Signature3", "userinfo.ini"},
                   {"Signature4", "mailbox.ini"},
                   {"Signature5", "cache\\127.0.0.1\\inbox\\m1\\attach.txt"}});
  const std::string record = m_install.Read("users/alice/access.ini");
  ASSERT_NE(record.find("AgentKey="), std::string::npos);
  const struct {
    const char* index;
    const char* body;  // as the reader decodes it, trailing line ends aside
  } cases[] = {
      {"0", "Hello\nAlice of Example"},
      {"1", "Hello"},
      {"2", "Hello"},
      {"3", "Hello"},
      {"4", "Hello"},
      {"5", "Hello"},
  };
  size_t count = 0;
  for (const auto& c : cases) {
    HttpReply sent = Send(std::string("Next=sent.kpx&txToAddress=bob@example.com&txSubject=s") +
                          "&taMessageBody=Hello&slSignature=" + c.index);
    ASSERT_EQ(sent.status, 200);
    ASSERT_TRUE(m_smtp.WaitForMessages(++count)) << m_server.Log();
    const smtptest::ReceivedMail mail = m_smtp.Messages()[count - 1];
    EXPECT_EQ(Lines(ReadMailFields(mail.data)["body"]), c.body) << c.index;
    for (const char* secret : {"LoginTime", "AgentKey", "[Settings]", "MailAddress", "cached"}) {
      EXPECT_EQ(mail.data.find(secret), std::string::npos) << c.index << " " << secret;
    }
  }
}

}  // namespace
}  // namespace e2e
