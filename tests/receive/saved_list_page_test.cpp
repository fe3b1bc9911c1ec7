// A list page shown from the saved list (rows made one at a time from the
// file's bytes) must be the page the list read into messages gives, byte for
// byte, in every order, over the shipped list template.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/receive/receive_fixture.h"

namespace {

class SavedListPageTest : public ReceiveFixture {
 protected:
  void SetUp() override {
    ReceiveFixture::SetUp();
    std::filesystem::copy(QN_TEST_DATA "/../../install/_default", m_site.Join("_default"),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }

  void Add(const std::string& uid, const std::vector<std::string>& header,
           const std::string& body = "text") {
    std::vector<std::string> lines = header;
    lines.push_back("Message-Id: <" + uid + "@test>");
    lines.push_back("");
    lines.push_back(body);
    m_mail->AddMessage(uid, MakeMessageText(lines));
  }
};

TEST_F(SavedListPageTest, ShowsTheSamePageAsTheListReadIntoMessagesInEveryOrder) {
  // Equal dates, equal senders and a missing date, so that ties and the
  // undated row are ordered too; a read one, an urgent one, one with parts.
  // The saved rows keep their texts escaped: quotes, ampersands and
  // characters Shift_JIS lacks (shown as references) in subjects and names.
  Add("u1", {"From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <yamada@example.jp>",
             "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", "Date: Fri, 3 Jun 2005 09:05:07 +0900",
             "X-Priority: 1"});
  Add("u2",
      {"From: bob@example.com", "Subject: Zebra & <b>", "Date: Fri, 3 Jun 2005 09:05:07 +0900",
       "Status: RO"},
      std::string(3000, 'x'));
  Add("u3", {"From: Alice <alice@example.com>", "Subject: apple"});
  Add("u4",
      {"From: bob@example.com", "Subject: ", "Date: Mon, 1 Jan 1968 00:00:00 +0000",
       "X-Priority: 5", "Content-Type: multipart/mixed; boundary=B"},
      "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B\r\nContent-Type: application/octet-stream;"
      " name=\"a.bin\"\r\n\r\ny\r\n--B--");
  Add("u5", {"Subject: =?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?= 2",
             "Date: Sat, 4 Jun 2005 09:05:07 +0900", "X-Priority: 2"});
  Add("u6", {"From: =?UTF-8?B?8J+YgCBEYW4=?= <dan@example.com>",
             "Subject: =?UTF-8?B?6aqo8J+YgA==?= \"it's\" <i>",
             "Date: Sun, 31 Dec 2028 23:59:59 -1200", "X-Priority: 4"});
  Add("u7", {"Resent-From: \"O'Hara & Co\" <o@example.com>", "Subject: resent"});
  ASSERT_NE(Post("MailList", "Mailbox=inbox").body.find("data-uid=\"u1\""), std::string::npos);
  for (int sortType = 0; sortType <= 5; ++sortType) {
    for (int reverse = 0; reverse <= 1; ++reverse) {
      const std::string order =
          "&SortType=" + std::to_string(sortType) + "&SortReverse=" + std::to_string(reverse);
      const Reply read = Post("MailList", "Mailbox=inbox&Refresh=1" + order);
      const Reply saved = Post("MailList", "Mailbox=inbox&Refresh=0" + order);
      ASSERT_NE(read.body.find("data-uid=\"u7\""), std::string::npos) << read.body;
      EXPECT_EQ(saved.body, read.body) << order;
    }
  }
}

}  // namespace
