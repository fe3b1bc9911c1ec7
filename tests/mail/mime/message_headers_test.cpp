// Header fields as they leave: encoded words, folding, control bytes, the
// mailbox texts, and the header block, read back by python's email package
// where a reader's view is what counts.
#include "mail/mime/message_headers.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "mail/mime/mailbox_text.h"
#include "tests/mail/mime/compose_test_support.h"
#include "tests/mail/mime/filter_recorder.h"

namespace {

using composetest::ReadWithPython;
using composetest::Sjis;
using composetest::SplitCrLf;

std::string Field(const char* name, const CString& value) {
  codectest::FilterRecorder sink;
  WriteHeaderField(&sink, name, "%s", value.c_str());
  return sink.Joined();
}

std::string Headers(const OutgoingMessage& message, const CStringList& extra = CStringList(),
                    time_t now = 1086398430) {
  codectest::FilterRecorder sink;
  WriteMessageHeaders(message, extra, now, &sink);
  return sink.Joined();
}

CStringList List(const std::vector<std::string>& utf8) {
  CStringList list;
  for (const std::string& entry : utf8) list.AddTail(Sjis(entry));
  return list;
}

TEST(HeaderFieldTest, EncodedWordsAndControlBytes) {
  struct {
    const char* name;
    std::string value, field;
  } const cases[] = {
      {"Japanese word", "日本", "Subject: =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=\r\n"},
      {"blank between Japanese words stays inside the word", "日本 語",
       "Subject: =?ISO-2022-JP?B?GyRCRnxLXBsoQiAbJEI4bBsoQg==?=\r\n"},
      {"half-width letter and mark are one letter", "ｶﾞ",
       "Subject: =?ISO-2022-JP?B?GyRCJSwbKEI=?=\r\n"},
      {"ASCII around the word stays plain", "Re: 日本",
       "Subject: Re: =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=\r\n"},
      {"CR LF cannot start a header", "a\r\nBcc: x@example.jp",
       "Subject: a  Bcc: x@example.jp\r\n"},
      {"TAB kept, other controls blanked",
       std::string("a\tb\x01\x7F"
                   "c\0",
                   7),
       "Subject: a\tb  c\r\n"},
      {"empty value", "", "Subject: \r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Field("Subject", Sjis(c.value)), c.field) << c.name;
}

TEST(HeaderFieldTest, AsciiFoldsAfterTheLastBlankThatFits) {
  std::string subject;
  for (int i = 0; i < 10; ++i) subject += "abcdefgh ";
  subject += "abcdefghij";  // 100 characters, blanks every ninth
  // "Subject: " takes 9 of the 72 columns; the fold goes before the blank at
  // 62, the last word that fits, and adds nothing that unfolding keeps.
  EXPECT_EQ(Field("Subject", subject.c_str()),
            "Subject: " + subject.substr(0, 62) + "\r\n" + subject.substr(62) + "\r\n");

  // A word is never cut to fit: it runs on, up to the 998 octets of a line.
  const std::string word(200, 'w');
  EXPECT_EQ(Field("Subject", (word + " tail").c_str()), "Subject: " + word + "\r\n tail\r\n");
  for (const std::string& line : SplitCrLf(Field("Subject", std::string(3000, 'x').c_str())))
    EXPECT_LE(line.size(), 998u);
}

// Folded Japanese text stays within 72 columns and reads back exactly: folds
// fall before blanks of the text or between the encoded words of one run,
// which readers join again.
TEST(HeaderFieldTest, JapaneseFoldsReadBackExactly) {
  std::string longRun, withBlanks;
  for (int i = 0; i < 12; ++i) longRun += "日本語の件名";
  for (int i = 0; i < 10; ++i) withBlanks += "日本語 の テスト ";
  const struct {
    std::string written, read;
  } cases[] = {
      {longRun, longRun},
      {withBlanks, withBlanks},
      {"Re:日本語abc", "Re:日本語abc"},
      {"ｶﾞｷﾞｸﾞ ﾊﾟﾝ", "ガギグ パン"},
  };
  for (const auto& c : cases) {
    std::string field = Field("Subject", Sjis(c.written));
    for (const std::string& line : SplitCrLf(field)) EXPECT_LE(line.size(), 72u) << line;
    EXPECT_EQ(ReadWithPython(field + "\r\n", {"m['Subject']"})[0], c.read);
  }
}

// An encoded word touches no other text: readers show one that does as it
// stands (RFC 2047 5). Words of Japanese and ASCII are encoded whole, and a
// fold adds no character that unfolding keeps.
TEST(HeaderFieldTest, EncodedWordsStandApartFromOtherText) {
  std::string longMixed = "Re:";
  for (int i = 0; i < 8; ++i)
    longMixed += " 日程" + std::to_string(i) + "時 plan" + std::to_string(i);
  const std::string cases[] = {
      "Re: 日程 10時から11時まで", "(日本)",      "a日本b c",
      "資料.pdf; 見積.xls;",       "Re:  日本  ", longMixed,
  };
  const std::regex word("=\\?ISO-2022-JP\\?B\\?[A-Za-z0-9+/=]*\\?=");
  for (const std::string& value : cases) {
    const std::string field = Field("Subject", Sjis(value));
    const std::string body = field.substr(9);  // after "Subject: "
    for (std::sregex_iterator it(body.begin(), body.end(), word), end; it != end; ++it) {
      const size_t before = size_t(it->position()), after = before + size_t(it->length());
      EXPECT_TRUE(before == 0 || body[before - 1] == ' ') << field;
      EXPECT_TRUE(body[after] == ' ' || body[after] == '\r') << field;
    }
    for (const std::string& line : SplitCrLf(field)) EXPECT_LE(line.size(), 76u) << line;
    EXPECT_EQ(field.find("\t"), std::string::npos) << field;
    EXPECT_EQ(ReadWithPython(field + "\r\n", {"m['Subject']"})[0], value) << field;
  }
}

TEST(AddressHeaderTest, JapaneseNameKeepsTheAddressPlain) {
  EXPECT_EQ(Field("From", FormatMailbox(Sjis("山田"), "taro@example.jp")),
            "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <taro@example.jp>\r\n");
}

// Every sender and entry reads back as one mailbox with its name and address,
// whatever specials or Japanese text the name holds.
TEST(AddressHeaderTest, NamesAndAddressesReadBack) {
  const std::string mailboxes =
      "'|'.join(a.display_name + ' <' + a.addr_spec + '>' for a in m[{}].addresses)";
  auto of = [&](const char* field) {
    std::string e = mailboxes;
    return e.replace(e.find("{}"), 2, std::string("'") + field + "'");
  };
  const struct {
    std::string fullName, from;
  } senders[] = {
      {"山田, 太郎", "山田, 太郎 <taro@example.jp>"},
      {"Yamada, Taro", "Yamada, Taro <taro@example.jp>"},
      {"Smith, 太郎", "Smith, 太郎 <taro@example.jp>"},
      {"山田 太郎", "山田 太郎 <taro@example.jp>"},
      {"寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末",
       "寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末 <taro@example.jp>"},
      {"", " <taro@example.jp>"},
  };
  for (const auto& s : senders) {
    OutgoingMessage message;
    message.fullName = Sjis(s.fullName);
    message.sender = "taro@example.jp";
    message.to = List({"\"Yamada, Hanako\" <hanako@example.jp>", "鈴木 <suzuki@example.jp>",
                       "chris@example.jp (Chris)", "dan@example.jp"});
    message.cc = List(
        {"\"佐藤, 花子\" <sato@example.jp>", "Eve\r\nBcc: mallory@example.jp <eve@example.jp>"});
    std::vector<std::string> read =
        ReadWithPython(Headers(message) + "\r\n", {of("From"), of("To"), of("Cc"), "m['Bcc']"});
    EXPECT_EQ(read[0], s.from);
    EXPECT_EQ(read[1],
              "Yamada, Hanako <hanako@example.jp>|鈴木 <suzuki@example.jp>|Chris "
              "<chris@example.jp>| <dan@example.jp>");
    EXPECT_EQ(read[2],
              "佐藤, 花子 <sato@example.jp>|Eve  Bcc: mallory@example.jp <eve@example.jp>");
    EXPECT_EQ(read[3], "None");
  }
}

TEST(MessageHeadersTest, FieldsInOrder) {
  OutgoingMessage message;
  message.fullName = "Taro";
  message.sender = "taro@example.jp";
  message.to = List({"hanako@example.jp"});
  message.cc = List({"Jiro <jiro@example.jp>"});
  message.replyTo = "reply@example.jp";
  message.messageId = "<1.2@example.jp>";
  message.references = "abc@example.jp";
  message.priority = 1;
  message.names = List({"c:\\tmp\\a.txt", "/x/b.doc"});
  message.subject = "Hello";
  EXPECT_EQ(Headers(message, List({"X-Extra: value", "no colon", "X-Lead:  two"})),
            "From: Taro <taro@example.jp>\r\n"
            "Date: Sat, 5 Jun 2004 10:20:30 +0900\r\n"
            "Message-ID: <1.2@example.jp>\r\n"
            "Reply-To: reply@example.jp\r\n"
            "To: hanako@example.jp\r\n"
            "Cc: Jiro <jiro@example.jp>\r\n"
            "Subject: Hello\r\n"
            "Mime-Version: 1.0\r\n"
            "X-Mailer: Quorvane [Version 1.0 pl 2]\r\n"
            "X-Priority: 1\r\n"
            "X-Msmail-Priority: High\r\n"
            "In-Reply-To: <abc@example.jp>\r\n"
            "References: <abc@example.jp>\r\n"
            "X-Extra:  value\r\n"
            "X-Lead:   two\r\n"
            "X-Attachments: a.txt; b.doc;\r\n");
}

TEST(MessageHeadersTest, DateIsJapanTimeFromTheClock) {
  OutgoingMessage message;
  message.sender = "taro@example.jp";
  // 15:20:30 UT on 4 June is already the 5th in Japan.
  EXPECT_NE(Headers(message, CStringList(), 1086362430)
                .find("\r\nDate: Sat, 5 Jun 2004 00:20:30 +0900\r\n"),
            std::string::npos);
}

TEST(MessageHeadersTest, Priorities) {
  const struct {
    int priority;
    const char* fields;
  } cases[] = {
      {1, "X-Priority: 1\r\nX-Msmail-Priority: High\r\n"},
      {3, "X-Priority: 3\r\nX-Msmail-Priority: Normal\r\n"},
      {5, "X-Priority: 5\r\nX-Msmail-Priority: Low\r\n"},
      {7, "X-Priority: 3\r\nX-Msmail-Priority: Normal\r\n"},
  };
  OutgoingMessage message;
  message.sender = "taro@example.jp";
  EXPECT_EQ(Headers(message).find("Priority"), std::string::npos);
  for (const auto& c : cases) {
    message.priority = c.priority;
    EXPECT_NE(Headers(message).find(c.fields), std::string::npos) << c.priority;
  }
}

}  // namespace
