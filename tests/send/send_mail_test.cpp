// The send operation through SendMailNoAttach (and SendMail itself for the
// files an upload brings): what reaches the SMTP server, what ends a send
// before it, and the temporary files left behind (none).
#include "send/send_mail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "base/common_information.h"
#include "send/qn_post_extension.h"
#include "tests/send/send_fixture.h"
#include "tests/support/fake_request.h"
#include "tests/support/mail_fields.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Recipients = std::vector<std::string>;

class SendMailTest : public SendFixture {
 protected:
  // The message the server received last, after count messages came.
  smtptest::ReceivedMail Received(size_t count) {
    EXPECT_TRUE(m_smtp.WaitForMessages(count)) << LogText();
    std::vector<smtptest::ReceivedMail> mails = m_smtp.Messages();
    return mails.size() >= count ? mails[count - 1] : smtptest::ReceivedMail();
  }
  // Nothing has been sent, however long the server is given.
  void ExpectNothingSent() {
    EXPECT_FALSE(m_smtp.WaitForMessages(1, 300));
    EXPECT_TRUE(WorkFiles().empty());
  }
};

// A letter to no one comes back to its user to be addressed (66, the page
// knows the user); without a user name the form is broken (16). Neither asks
// the mail server or sends anything.
TEST_F(SendMailTest, WithoutARecipientOrUserNameNothingIsAskedOrSent) {
  const struct {
    bool withUser;
    const char* form;
    const char* page;
  } cases[] = {
      {true, "txSubject=hello&taMessageBody=hi", "back|code66|alice"},
      {true, "txToAddress=~&txSubject=hello", "back|code66|alice"},
      {true, "txToAddress=+&txCcAddress=+%2C+&txBccAddress=%2C", "back|code66|alice"},
      {false, "txToAddress=carol@example.com&Digest=---", "back|code16|"},
  };
  for (const auto& c : cases) {
    std::string page = c.withUser ? Send(c.form) : SendRaw(c.form);
    EXPECT_EQ(page, c.page) << c.form;
  }
  EXPECT_EQ(MailLogins(), 0) << m_dovecot.Log();
  ExpectNothingSent();
}

TEST_F(SendMailTest, EnvelopeAndPriorityFollowTheSettingsAndTheForm) {
  const struct {
    const char* sender;  // alice's sender settings
    const char* form;
    const char* mailFrom;
    Recipients rcptTos;
    const char* priority;  // X-Priority, "" for none
  } cases[] = {
      // A blank To (an empty field is not given) with a plain Cc goes to the
      // Cc alone; the form's default priority 0 wins over the setting.
      {"UserName=alice\r\nMailAddress=alice@example.com\r\nPriority=LOW\r\n",
       "txToAddress=+&txCcAddress=carol@example.com",
       "alice@example.com",
       {"carol@example.com"},
       ""},
      {"UserName=alice\r\nMailAddress=@example.org\r\nPriority=LOW\r\n",
       "txToAddress=dave@example.net&slPriority=HIGH",
       "alice@example.org",
       {"dave@example.net"},
       "1"},
      // Without an account name the login name completes the address.
      {"MailAddress=@example.org\r\nPriority=LOW\r\n",
       "txToAddress=dave@example.net&slPriority=urgent",
       "alice@example.org",
       {"dave@example.net"},
       "5"},
      {"UserName=alice\r\nMailAddress=alice@example.com\r\nPriority=HIGH\r\n",
       "txToAddress=dave@example.net,erin@example.net&txBccAddress=frank@example.net"
       "&slPriority=low",
       "alice@example.com",
       {"dave@example.net", "erin@example.net", "frank@example.net"},
       "5"},
  };
  size_t count = 0;
  for (const auto& c : cases) {
    WriteAlice(c.sender);
    ASSERT_EQ(Send(std::string(c.form) + "&txSubject=hello&taMessageBody=hi"), "sent||alice")
        << c.form;
    smtptest::ReceivedMail mail = Received(++count);
    EXPECT_EQ(mail.mailFrom, c.mailFrom) << c.form;
    EXPECT_EQ(mail.rcptTos, c.rcptTos) << c.form;
    EXPECT_EQ(ReadMailFields(mail.data)["x-priority"], c.priority) << c.form;
  }
  EXPECT_EQ(MailLogins(int(count)), int(count));  // every send logs in to the mail server
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(SendMailTest, TheChosenSignatureEndsTheBody) {
  m_site.install().Write("users/alice/sig/work.txt", "Taro Yamada\r\nExample Inc.\r\n");
  m_site.install().Write("users/bob/sig.txt", "Bob's secret signature\r\n");
  WriteAlice(kSender, "Signature=2\r\nSignature0=sig\\work.txt\r\nSignature1=..\\bob\\sig.txt\r\n");
  const struct {
    const char* form;
    const char* body;  // as the reader decodes it, trailing line ends aside
  } cases[] = {
      {"taMessageBody=Hello&slSignature=0", "Hello\nTaro Yamada\nExample Inc."},
      {"taMessageBody=&slSignature=0", "Taro Yamada\nExample Inc."},
      {"taMessageBody=Hello&slSignature=1", "Hello"},  // climbs out of alice's folder
      {"taMessageBody=Hello", "Hello"},
  };
  size_t count = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(Send(std::string("txToAddress=carol@example.com&") + c.form), "sent||alice");
    std::string body = ReadMailFields(Received(++count).data)["body"];
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    EXPECT_EQ(body, c.body) << c.form;
  }
}

TEST_F(SendMailTest, AnUnresolvedReferenceEndsTheSendWith29) {
  const std::string cached = CacheFirstMessage();
  ASSERT_FALSE(cached.empty());
  // The lookup comes first: a forwarded message, found or not, is not loaded.
  for (const std::string& forward : {cached, std::string("127.0.0.1\\inbox\\nosuch")}) {
    EXPECT_EQ(Send("txToAddress=carol@example.com,%22book:taro%22&txCcAddress=%22book:jiro%22"
                   "&ForwardMessage=" +
                   forward),
              "back|code29 [&quot;book:taro&quot;]|alice")
        << forward;
  }
  EXPECT_NE(LogText().find(",alice,SendMail,29,code29 [\"book:taro\"]"), std::string::npos)
      << LogText();
  EXPECT_EQ(LogText().find("jiro"), std::string::npos);
  ExpectNothingSent();
}

TEST_F(SendMailTest, AForwardedMessageMustBeACachedOneInsideTheCache) {
  const std::string cached = CacheFirstMessage();
  ASSERT_EQ(cached.rfind("127.0.0.1\\inbox\\", 0), 0u) << cached;
  const std::string id = cached.substr(cached.rfind('\\') + 1);
  // bob's cache holds the same message, and alice's cache a link to it.
  const std::string bobInbox = m_site.Join("users/bob/cache/127.0.0.1/inbox");
  fs::create_directories(bobInbox);
  fs::copy_file(CacheFolder() + "/127.0.0.1/inbox/" + id + ".mbc", bobInbox + "/" + id + ".mbc");
  fs::create_directory_symlink(bobInbox, CacheFolder() + "/127.0.0.1/bobs");
  const std::string refused[] = {
      "127.0.0.1\\inbox\\nosuch",
      "127.0.0.1\\inbox\\..\\inbox\\" + id,
      "127.0.0.1/../../../bob/cache/127.0.0.1/inbox/" + id,
      CacheFolder() + "/127.0.0.1/inbox/" + id,
      "C:\\" + cached,
      "C:" + cached,
      "127.0.0.1\\bobs\\" + id,
  };
  for (const std::string& forward : refused) {
    EXPECT_EQ(Send("txToAddress=carol@example.com&ForwardMessage=" + forward), "back|code30|alice")
        << forward;
  }
  ExpectNothingSent();
}

TEST_F(SendMailTest, AForwardedMessageArrivesWholeAsAMessagePart) {
  const std::string cached = CacheFirstMessage();
  ASSERT_FALSE(cached.empty());
  ASSERT_EQ(Send("txToAddress=carol@example.com&txSubject=fwd&taMessageBody=see+below"
                 "&ForwardMessage=" +
                 cached),
            "sent||alice");
  const std::string data = Received(1).data;
  EXPECT_EQ(ReadMailFields(data)["parts"], "multipart/mixed,text/plain,message/rfc822,text/plain")
      << data;
  // Its lines as stored, dot line and all, after the part's header.
  const std::regex partHeader("Content-Type: message/rfc822[^\\r]*\\r\\n(?:[^\\r]+\\r\\n)*\\r\\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(data, m, partHeader)) << data;
  EXPECT_EQ(data.substr(size_t(m.position(0) + m.length(0)), std::string(kStoredMessage).size()),
            kStoredMessage);
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(SendMailTest, AForwardWithoutAWorkingFolderSendsNothing) {
  const std::string cached = CacheFirstMessage();
  ASSERT_FALSE(cached.empty());
  m_site.install().Write("work/alice", "a file where the folder belongs");
  EXPECT_EQ(Send("txToAddress=carol@example.com&ForwardMessage=" + cached), "back|code20|alice");
  EXPECT_FALSE(m_smtp.WaitForMessages(1, 300));
}

// The temporary files of an upload go with the send that brought them,
// whatever ended it; a path outside alice's working folder is never touched.
TEST_F(SendMailTest, TheRequestsTemporaryFilesGoWhateverEndsTheSend) {
  CQnPostExtension extension('&');
  CCommonInformation information;
  const std::string outside = m_site.Join("users/alice/keep.txt");
  m_site.install().Write("users/alice/keep.txt", "kept");
  const struct {
    const char* digest;  // null: alice's
    const char* to;
    bool uploadGone;  // the upload names a file that is no longer there
    const char* log;  // the request's log line
  } cases[] = {
      {"0123456789abcdef0123456789abcdef", "carol@example.com", false, ",alice,SendMail,24,"},
      {nullptr, "~", false, ",alice,SendMail,66,"},
      {nullptr, "\"book:taro\"", false, ",alice,SendMail,29,"},
      // The send fails, and says so, rather than going out without it.
      {nullptr, "carol@example.com", true, ",alice,SendMail,17,"},
  };
  const std::string upload = WorkFolder() + "/QNSupload.tmp";
  for (const auto& c : cases) {
    FakeRequest client({{"REMOTE_ADDR", "192.0.2.20"},
                        {"HTTP_USER_AGENT", "Mozilla/5.0 (X11; Linux)"},
                        {"HTTP_COOKIE", "Digest=" + std::string(c.digest ? c.digest : m_digest)}});
    m_site.install().Write("work/alice/QNSupload.tmp", "attached");
    SendMailRequest request;
    request.pszNext = "sent.kpx";
    request.pszUserName = "alice";
    request.pszDigest = "---";
    request.pszTo = c.to;
    request.files =
        (c.uploadGone ? WorkFolder() + "/QNSgone.tmp" : upload + "\n" + outside).c_str();
    request.names = c.uploadGone ? "gone.txt" : "upload.txt\nkeep.txt";
    EXPECT_EQ(SendMail(&extension, client.context(), information, request), 0) << c.log;
    EXPECT_NE(LogText().find(c.log), std::string::npos) << c.log << "\n" << LogText();
    if (!c.uploadGone) {
      EXPECT_FALSE(fs::exists(upload)) << c.log;
    }
    EXPECT_TRUE(fs::exists(outside)) << c.log;
    fs::remove(upload);
  }
  ExpectNothingSent();
}

}  // namespace
