// Sending to address-book entries through qnhttpd: alice writes entries of the
// shared books and of her own in double quotes, as the compose page has them,
// and the real SMTP server receives the entries' addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/sending_account.h"
#include "tests/send/book_writer.h"
#include "tests/support/mail_fields.h"
#include "tests/support/smtp_fixture.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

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

class AddressBookSendTest : public SendingAccountTest {
 protected:
  void SetUp() override {
    SendingAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    booktest::BookLayout team;
    team.scrambled = true;
    team.entries = {{"Taro", {{0x400, "taro@example.com"}}},
                    {"Yamada, Hanako", {{0xF00, "1"}, {0x401, "hanako@example.com"}}}};
    WriteBook("users/_common/addrbook/Team.adb", booktest::WriteBook(team));
    // A book cut short beside the good one.
    WriteBook("users/_common/addrbook/Broken.adb", booktest::WriteBook(team).substr(0, 40));
    booktest::BookLayout own;
    own.version = 200;
    own.entries = {{"Saburo", {{0x400, "saburo@home.example"}, {0x2400, "saburo@example.org"}}}};
    WriteBook("users/alice/addrbook/Private.adb", booktest::WriteBook(own));
  }

  void WriteBook(const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(m_install.Path()) / name;
    fs::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
  }

  HttpReply Send(const std::string& to) {
    return Post("qnpost?SendMailNoAttach",
                "UserName=alice&Digest=---&Next=sent.kpx&txSubject=x&taMessageBody=hi"
                "&txToAddress=" +
                    FormValue(to));
  }
};

TEST_F(AddressBookSendTest, EntriesOfSharedAndOwnBooksReachTheirAddresses) {
  const std::string shared = cp932::FromUtf8("[共有]Team");
  HttpReply sent = Send("\"" + shared + ":Taro\", \"team:Yamada, Hanako\", \"Private:Saburo\"");
  ASSERT_EQ(sent.status, 200);
  EXPECT_NE(sent.body.find(cp932::FromUtf8("メールを送信しました。")), std::string::npos)
      << sent.body;
  ASSERT_TRUE(m_smtp.WaitForMessages(1)) << m_server.Log();
  const smtptest::ReceivedMail mail = m_smtp.Messages()[0];
  EXPECT_EQ(mail.rcptTos, (std::vector<std::string>{"taro@example.com", "hanako@example.com",
                                                    "saburo@example.org"}));
  MailFields fields = ReadMailFields(mail.data);
  EXPECT_NE(fields["to"].find("\"Yamada, Hanako\" <hanako@example.com>"), std::string::npos)
      << fields["to"];
}

TEST_F(AddressBookSendTest, UnresolvedEntriesStopTheSendAndAreNamed) {
  // A send's lines are kept from the DETAIL level on.
  const std::string shared = m_install.Path() + "/qnshare.ini";
  ASSERT_TRUE(WriteProfileString(shared.c_str(), "Settings", "LoggingLevel", "DETAIL"));
  HttpReply refused = Send("\"Team:Nobody\", bob@example.com, \"Broken:Taro\", \"Team:Taro\"");
  ASSERT_EQ(refused.status, 200);
  EXPECT_NE(refused.body.find(cp932::FromUtf8("メールアドレスの取得に失敗しました。")),
            std::string::npos)
      << refused.body;
  // The message names the unresolved entries alone.
  EXPECT_NE(refused.body.find("[&quot;Team:Nobody&quot;,&quot;Broken:Taro&quot;]"),
            std::string::npos)
      << refused.body;
  EXPECT_FALSE(m_smtp.WaitForMessages(1, 500));
  const std::string log = ReadFileBytes(m_install.Path() + "/log/qnshare.log");
  EXPECT_NE(log.find("Broken.adb is truncated; skipped"), std::string::npos) << log;
}

}  // namespace
}  // namespace e2e
