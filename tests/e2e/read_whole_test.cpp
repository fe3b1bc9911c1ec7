// Messages read whole and right through qnhttpd against a real dovecot, over
// POP3 and over IMAP4, with the shipped settings (DisplayHtml 0, UsePreTag):
// plain text with '<' and '>' keeps every character, a multipart/alternative
// shows one alternative and no attachments heading, and every attachment,
// whatever its transfer encoding or none, is a link whose bytes are those
// python's email package reads from the same message.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "platform/cp932.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/mail_fields.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

// Delivered in this order: sequence numbers 1 to 3.
const char* const kMessageFiles[] = {"plain.eml", "alternative.eml", "files.eml"};

std::string DataFile(const std::string& name) {
  return ReadFileBytes(std::string(QN_TEST_DATA) + "/read/" + name);
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The page's text of the mail: from the first mail text to the forms after it.
std::string MailText(const std::string& page) {
  const size_t start = page.find("class=\"mailtext\"");
  const size_t end = page.find("id=\"openFileForm\"");
  if (start == std::string::npos || end == std::string::npos || end < start) return "";
  return page.substr(start, end - start);
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class ReadWholeE2eTest : public ::testing::TestWithParam<ReceiveProtocol> {
 protected:
  void SetUp() override {
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot.AddUser("alice", "s3cret"));
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    for (const char* name : kMessageFiles) ASSERT_TRUE(m_dovecot.Deliver("alice", DataFile(name)));
    m_install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), GetParam(), m_dovecot));
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
    m_session.SetPort(m_server.Port());
    ASSERT_TRUE(m_session.LogIn("alice", "s3cret"));
    ASSERT_EQ(Pull("MailList", "").status, 200);
  }

  HttpReply Pull(const std::string& command, const std::string& form) {
    return m_session.Post("qnpull?" + command, "UserName=alice&Digest=---&Mailbox=inbox&" + form);
  }

  std::string OpenMail(int seqNo) {
    HttpReply page = Pull("OpenMail", "SeqNo=" + std::to_string(seqNo));
    EXPECT_EQ(page.status, 200);
    return page.body;
  }

  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_server;
  FormSession m_session;
};

const std::string kAttachmentsHeading = cp932::FromUtf8("添付ファイル");

TEST_P(ReadWholeE2eTest, PlainTextKeepsEveryCharacter) {
  const std::string page = OpenMail(1);
  const std::string text = MailText(page);
  for (const std::string& line : {
           std::string("Hanako &lt;<A href=\"JavaScript:WinOpenWriteMail('hanako@example.jp')\">"
                       "hanako@example.jp</A>&gt; wrote:"),
           std::string("&gt; if (a&lt;b &amp;&amp; c&gt;d) return;"),
           std::string("&gt; &lt;b&gt;x&lt;/b&gt; is not bold"),
           std::string("see &lt;<A href=\"http://example.jp/docs\" target=\"_blank\">"
                       "http://example.jp/docs</A>&gt; (or <A href=\"http://example.jp/faq\" "
                       "target=\"_blank\">http://example.jp/faq</A>)."),
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }
  EXPECT_EQ(text.find("<b>"), std::string::npos) << text;
  EXPECT_EQ(page.find(kAttachmentsHeading), std::string::npos);
}

TEST_P(ReadWholeE2eTest, AlternativeShowsOneAndNoAttachmentsHeading) {
  const std::string page = OpenMail(2);
  const std::string text = MailText(page);
  EXPECT_NE(text.find("html <b>version</b>"), std::string::npos) << text;
  EXPECT_EQ(text.find("plain version"), std::string::npos) << text;
  for (const char* unseen : {"script", "alert"}) {
    EXPECT_EQ(Lower(text).find(unseen), std::string::npos) << unseen << " in\n" << text;
  }
  EXPECT_EQ(page.find(kAttachmentsHeading), std::string::npos) << page;
}

// Each attachment python finds is linked under its name, and its link serves
// python's bytes, whatever the transfer encoding, or none.
TEST_P(ReadWholeE2eTest, AttachmentsServeWhatPythonReads) {
  const MailFields python = ReadMailFields(WithCrLf(DataFile("files.eml")));
  ASSERT_FALSE(python.empty());
  const std::string attachments = python.at("attachments");
  const std::string page = OpenMail(3);
  EXPECT_NE(page.find(kAttachmentsHeading), std::string::npos);
  EXPECT_EQ(MailText(page).find("raw bytes"), std::string::npos) << MailText(page);
  const std::regex item("([^=, ]+)=([0-9a-f]*)");
  int count = 0;
  for (std::sregex_iterator it(attachments.begin(), attachments.end(), item), end; it != end;
       ++it, ++count) {
    const std::string name = (*it)[1].str(), hex = (*it)[2].str();
    std::smatch link;
    const std::regex href("href=\"\\.\\.(/users/alice/cache/[^\"]*/" +
                          std::regex_replace(name, std::regex("\\."), "\\.") + ")\"");
    ASSERT_TRUE(std::regex_search(page, link, href)) << name << " is not linked\n" << page;
    HttpReply file = m_session.GetWithCookie(link[1].str());
    EXPECT_EQ(file.status, 200) << name;
    EXPECT_EQ(HexOf(file.body), hex) << name;
  }
  EXPECT_EQ(count, 7) << attachments;
}

INSTANTIATE_TEST_SUITE_P(Protocols, ReadWholeE2eTest, ::testing::Values(kPop3, kImap4),
                         ProtocolName());

}  // namespace
}  // namespace e2e
