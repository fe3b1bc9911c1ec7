// The reading commands through the extension's entry point: the page each
// renders with its result, and the bytes Download sends.
#include <gtest/gtest.h>

#include <string>

#include "tests/receive/receive_fixture.h"

namespace {

// Sequence numbers follow the order messages are added: SeqNo 1 is u1 and SeqNo 2 is u2, as the
// Message-Id fields in the tests' expected pages show.
class ReadingModuleTest : public ReceiveFixture {
 protected:
  void SetUp() override {
    ReceiveFixture::SetUp();
    // u1 goes to the server as the exact kStored text, not through AddMessage, so that Download's
    // bytes can be compared with it byte for byte.
    m_mail->AddMessage("u1", kStored);
    AddMessage("u2", "second");
  }

  // Subject in ISO-2022-JP words, body in ISO-2022-JP: as stored, and as
  // Download converts it.
  static constexpr char kStored[] =
      "From: Bob <bob@example.com>\r\n"
      "Message-Id: <u1@test>\r\n"
      "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=\r\n"
      "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
      "\r\n"
      "\x1b$B$3$s$K$A$O\x1b(B\r\n"
      "..dot\r\n";
};

// The opening of the bare page every Download failure must contain; the error's code text and a
// <BR> follow it.
constexpr char kErrorPage[] = "ERROR!!<BR>\r\n";

// Error pages are the close template with a code from message.ini. A SeqNo past the two messages
// gives code31, a missing SeqNo or FileName gives code16 with no mailbox name, and a FileName
// leading out of the folder gives code17.
TEST_F(ReadingModuleTest, PagesAndResultsOfTheReadingCommands) {
  // The inbox is listed first so that the store has a saved list, which the commands that take a
  // SeqNo look messages up in.
  ListInbox();
  // Each expected page is the template name, then the fields of kPageLine: result text, mailbox
  // name, new mail count, Message-Id (~ on pages without a message) and the Mailbox_Count field,
  // which UseMailbox=1 turns to 1.
  const struct {
    const char* command;
    const char* form;
    const char* page;
  } cases[] = {
      {"MailList", "Mailbox=inbox", "msg_list||inbox|0|~|0"},
      {"MailList", "Mailbox=inbox&UseMailbox=1", "msg_list||inbox|0|~|1"},
      {"OpenMail", "Mailbox=inbox&SeqNo=2&UID=u2", "msg_body||inbox|0|u2@test|0"},
      {"OpenMail", "Mailbox=inbox&SeqNo=9", "close|code31|inbox|0|~|0"},
      {"OpenMail", "Mailbox=inbox", "close|code16||0|~|0"},
      {"DisplayMail", "Mailbox=inbox&SeqNo=1", "msg_head||inbox|0|u1@test|0"},
      {"DisplayMail", "Mailbox=inbox&SeqNo=7", "close|code31|inbox|0|~|0"},
      {"CheckNewMail", "Mailbox=inbox", "msg_more||inbox|0|~|0"},
      {"OpenFile", "Mailbox=inbox&FileName=../userinfo.ini", "close|code17|inbox|0|~|0"},
      {"OpenFile", "Mailbox=inbox", "close|code16||0|~|0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Post(c.command, c.form).body, c.page) << c.command << "?" << c.form;
  }
  // Without a user, and with a session that is not alice's.
  EXPECT_EQ(PostRaw("MailList", "Mailbox=inbox").body, "close|code16||0|~|0");
  // Only the cookie changes, while the form still names alice; the mismatch gives code24 and a
  // page with no mailbox name.
  m_digest = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(Post("MailList", "Mailbox=inbox").body, "close|code24||0|~|0");
}

// Without cookies the pages carry the session in their forms.
TEST_F(ReadingModuleTest, WithoutCookiesThePageCarriesTheDigest) {
  // With cookies off, PostRaw supplies UserName and Digest itself. The list template prints only
  // the digest, so the body equals it. Close is cut down to "close" so that an error page cannot
  // pass for the digest.
  m_site.Settings("UseCookie=FALSE\r\n");
  m_site.install().Write("_default/_system/htmlform/msg_list.kpx", "<!--%DigestString%-->");
  m_site.install().Write("_default/_system/htmlform/close.kpx", "close");
  EXPECT_EQ(PostRaw("MailList", "UserName=alice&Mailbox=../elsewhere&Digest=" + m_digest).body,
            m_digest);
}

// The order of a list goes with its messages and back: the list page writes
// the order it shows (the user's saved one when the request names none), a
// message takes the list's order in and writes it for its way back.
TEST_F(ReadingModuleTest, TheListOrderTravelsWithItsMessages) {
  // alice's saved order is DATE reversed, which the page writes as 3|1 when the form names no
  // order.
  WriteAlice("SortType=DATE\r\nSortReverse=TRUE\r\n");
  ListInbox();
  for (const char* page : {"msg_list", "msg_body"}) {
    m_site.install().Write(std::string("_default/_system/htmlform/") + page + ".kpx",
                           "<!--%SortType%-->|<!--%SortReverse%-->");
  }
  // Each expected text is SortType|SortReverse as the page writes it. A SortType given without
  // SortReverse writes reverse 0, and a message opened with no order in the form writes -1|0.
  const struct {
    const char* command;
    const char* form;
    const char* order;
  } cases[] = {
      {"MailList", "Mailbox=inbox&Refresh=0", "3|1"},
      {"MailList", "Mailbox=inbox&Refresh=0&SortType=1&SortReverse=1", "1|1"},
      {"MailList", "Mailbox=inbox&Refresh=0&SortType=2", "2|0"},
      {"OpenMail", "Mailbox=inbox&SeqNo=2&UID=u2&SortType=1&SortReverse=1", "1|1"},
      {"OpenMail", "Mailbox=inbox&SeqNo=2&UID=u2&SortType=4", "4|0"},
      {"OpenMail", "Mailbox=inbox&SeqNo=2&UID=u2", "-1|0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Post(c.command, c.form).body, c.order) << c.command << "?" << c.form;
  }
}

// The third message reaches the server only after the list was saved, so CheckNewMail reports a
// count of 1 in the NewMailCount field.
TEST_F(ReadingModuleTest, CheckNewMailCountsNewMessages) {
  ListInbox();
  AddMessage("u3", "third");
  EXPECT_EQ(Post("CheckNewMail", "Mailbox=inbox").body, "msg_more||inbox|1|~|0");
}

TEST_F(ReadingModuleTest, DownloadSendsTheMessageAndKeepsNoFile) {
  ListInbox();
  // Without Convert, the body is the stored text unchanged and the declared Content-Length is the
  // stored size.
  Reply raw = Post("Download", "Mailbox=inbox&SeqNo=1&UID=u1");
  const std::string stored(kStored);
  // A fixed ASCII filename is sent beside a filename* that carries a percent-encoded UTF-8 name
  // ending in .eml.
  EXPECT_EQ(raw.headers,
            "Content-Type: message/rfc822\r\nContent-Disposition: attachment; "
            "filename=\"message.eml\"; filename*=UTF-8''%E3%83%86%E3%82%B9%E3%83%88.eml\r\n\r\n");
  EXPECT_EQ(raw.declaredLength, int64_t(stored.size()));
  EXPECT_EQ(raw.body + "\r\n", stored);  // the fixture drops the last line end

  // With Convert=1 the subject and the body come out as other bytes, so the declared length is
  // checked against the converted body and not against the stored size.
  Reply converted = Post("Download", "Mailbox=inbox&SeqNo=1&UID=u1&Convert=1");
  const std::string body = converted.body + "\r\n";
  EXPECT_NE(body.find("Subject: \x83\x65\x83\x58\x83\x67\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find("\r\n\r\n\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\r\n"), std::string::npos)
      << body;
  EXPECT_EQ(converted.declaredLength, int64_t(body.size()));
  // Neither kind of download leaves a .dwn file anywhere in or below the inbox cache folder.
  for (const std::string& name : ListFiles(InboxCacheFolder())) {
    EXPECT_EQ(name.find(".dwn"), std::string::npos) << name;
  }
}

// A missing SeqNo gives 16, and a mailbox leading out of the folder gives 13. A SeqNo past the
// end, or a UID that does not match the numbered message, gives 31.
TEST_F(ReadingModuleTest, DownloadFailuresAnswerWithTheBareErrorPage) {
  ListInbox();
  const struct {
    const char* form;
    const char* code;
  } cases[] = {
      {"Mailbox=inbox&UID=u1", "16"},
      {"Mailbox=../elsewhere&SeqNo=1", "13"},
      {"Mailbox=inbox&SeqNo=9", "31"},
      {"Mailbox=inbox&SeqNo=1&UID=other", "31"},
  };
  for (const auto& c : cases) {
    Reply reply = Post("Download", c.form);
    EXPECT_NE(reply.body.find(std::string(kErrorPage) + "code" + c.code + "<BR>"),
              std::string::npos)
        << c.form << ": " << reply.body;
    // Each failure also writes a log line of the form ",alice,Download,<code>,code<code>".
    EXPECT_NE(LogText().find(std::string(",alice,Download,") + c.code + ",code" + c.code),
              std::string::npos)
        << c.form << ": " << LogText();
  }
  for (const std::string& name : ListFiles(InboxCacheFolder())) {
    EXPECT_EQ(name.find(".dwn"), std::string::npos) << name;
  }
}

}  // namespace
