// Commands that change state run only for a form post: a link, an image or a
// navigation from anywhere makes the browser send a GET with the user's
// cookie, and that must neither log anyone in or out, nor send, remove, file
// or rename anything. Reading commands still answer a GET.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "tests/e2e/http_harness.h"
#include "tests/e2e/sending_account.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kMessage[] =
    "From: bob@example.com\r\nTo: alice@example.com\r\nSubject: kept\r\n"
    "Message-ID: <kept@example.com>\r\n\r\nStill here.\r\n";

class PostOnlyCommandsTest : public SendingAccountTest {
 protected:
  // Every file of the installation with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(m_install.Path())) {
      const std::string name = fs::relative(entry.path(), m_install.Path()).string();
      files[name] = entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "(folder)";
    }
    return files;
  }
  HttpReply GetFrom(const std::string& target, const std::string& headers = "") const {
    return Get(m_server.Port(), "/bin/" + target,
               "User-Agent: " + std::string(FormSession::kAgent) + "\r\n" + headers);
  }
  HttpReply GetWithSession(const std::string& target) const {
    return GetFrom(target, "Cookie: Digest=" + m_session.Digest() + "\r\n");
  }
};

TEST_F(PostOnlyCommandsTest, StateChangingCommandsByGetChangeNothing) {
  ASSERT_TRUE(m_dovecot.Deliver("alice", kMessage));
  const std::string fields = "UserName=alice&Digest=---&";
  const std::string list =
      Post("qnpull?MailList", fields + "Mailbox=inbox&Refresh=1&SortType=0").body;
  std::smatch row;
  ASSERT_TRUE(
      std::regex_search(list, row, std::regex("name=\"SeqNo\" value=\"1\" data-uid=\"([^\"]+)\"")))
      << list;
  const std::string mail = "SeqNo=1&UID=" + row[1].str();
  ASSERT_EQ(Post("qnpull?CreateMailbox", fields + "Mailbox=kept").status, 200);
  const std::map<std::string, std::string> before = Snapshot();
  ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const auto& file) {
    return file.first.find("/kept") != std::string::npos;
  }));

  const char* const kSend = "Next=sent.kpx&txToAddress=eve@example.com&txSubject=x&taMessageBody=y";
  const std::string refused[] = {
      "qnentry?Logout&" + fields,
      "qnentry?ForceLogout&UserName=alice&Password=s3cret",
      "qnpost?SendMailNoAttach&" + fields + kSend,
      "qnpost?SendMailWithAttach&" + fields + kSend,
      "qnpost?TestFormBasedFileUpload",
      "qnpull?CreateMailbox&" + fields + "Mailbox=made",
      "qnpull?RemoveMailbox&" + fields + "Mailbox=kept",
      "qnpull?RenameMailbox&" + fields + "OldMailbox=kept&NewMailbox=renamed",
      "qnpull?ChangeMailboxTitle&" + fields + "MailboxName=kept&MailboxTitle=retitled",
      "qnpull?RemoveMail&" + fields + "Mailbox=inbox&" + mail,
      "qnpull?RemoveSelectMail&" + fields + "Mailbox=inbox&" + mail,
      "qnpull?CopyMail&" + fields + "SrcMailbox=inbox&DstMailbox=kept&" + mail,
      "qnpull?MoveMail&" + fields + "SrcMailbox=inbox&DstMailbox=kept&" + mail,
      // The spellings the modules accept for a command name.
      "qnpost?MfcISAPICommand=SendMailNoAttach&" + fields + kSend,
      "qnpost?sendmailnoattach&" + fields + kSend,
      "qnpost?SendMailNoAttach?" + fields + kSend,
      "QNPULL.DLL?CreateMailbox&" + fields + "Mailbox=made",
  };
  for (const std::string& target : refused) {
    SCOPED_TRACE(target);
    const HttpReply reply = GetWithSession(target);
    EXPECT_EQ(405, reply.status);
    EXPECT_EQ("POST", reply.Header("Allow"));
    EXPECT_EQ("", reply.Header("Set-Cookie"));
  }
  EXPECT_FALSE(m_smtp.WaitForMessages(1, 500)) << m_smtp.Messages()[0].data;
  EXPECT_EQ(before, Snapshot());
  EXPECT_EQ(1, m_dovecot.MessageCount("alice"));

  // Reading stays navigation: the same session reads by GET.
  const HttpReply read = GetWithSession("qnpull?OpenMail&" + fields + "Mailbox=inbox&" + mail);
  EXPECT_EQ(200, read.status);
  EXPECT_NE(std::string::npos, read.body.find("Still here.")) << read.body;
  // And a form post still does what the GET could not.
  EXPECT_EQ(200, Post("qnpost?SendMailNoAttach", fields + kSend).status);
  EXPECT_TRUE(m_smtp.WaitForMessages(1));
}

// A page elsewhere must not log its visitor in to an account of its choosing,
// whatever the browser says of where the request comes from.
TEST_F(PostOnlyCommandsTest, LoginByGetLogsNoOneIn) {
  ASSERT_EQ(200, Post("qnentry?Logout", "UserName=alice&Digest=---").status);
  const std::string access = m_install.Path() + "/users/alice/access.ini";
  ASSERT_FALSE(fs::exists(access));
  const char* const headers[] = {
      "",
      "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\n",
      "Sec-Fetch-Site: same-origin\r\n",
      "Origin: http://127.0.0.1\r\nSec-Fetch-Site: none\r\n",
  };
  for (const char* extra : headers) {
    SCOPED_TRACE(extra);
    const HttpReply reply = GetFrom("qnentry?Login&txUserName=alice&txPassword=s3cret", extra);
    EXPECT_EQ(405, reply.status);
    EXPECT_EQ("", reply.Header("Set-Cookie"));
    EXPECT_FALSE(fs::exists(access));
  }
  EXPECT_TRUE(m_session.LogIn("alice", "s3cret"));
  EXPECT_TRUE(fs::exists(access));
}

}  // namespace
}  // namespace e2e
