// Reading mail through qnhttpd against a real dovecot, over POP3 and over
// IMAP4: the message list of an inbox of Japanese mail in every order, a
// multipart message with its attachment served from the cache and its
// embedded message, attachments whose names the cache would refuse, the
// download and the count of new mail.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kMessages[] = "[Messages]\r\nE_NOFILE=code17\r\nE_NOMAIL=code31\r\n";
// Delivered in this order: sequence numbers 1 to 5.
const char* const kMessageFiles[] = {"jis.eml", "euc.eml", "sjis.eml", "ascii.eml",
                                     "multipart.eml"};

std::string DataFile(const std::string& name) {
  return ReadFileBytes(std::string(QN_TEST_DATA) + "/receive/" + name);
}

// Shift_JIS bytes of a text written here in UTF-8.
std::string Sjis(const char* utf8) {
  return cp932::FromUtf8(utf8);
}

// A link of the Shift_JIS page as a browser requests it: the path in UTF-8,
// its bytes above ASCII percent-encoded.
std::string BrowserPath(const std::string& link) {
  std::string path;
  char escape[4];
  for (char c : cp932::ToUtf8(link)) {
    if (static_cast<unsigned char>(c) < 0x80) {
      path += c;
    } else {
      snprintf(escape, sizeof(escape), "%%%02X", static_cast<unsigned char>(c));
      path += escape;
    }
  }
  return path;
}

class ReceiveE2eTest : public ::testing::TestWithParam<ReceiveProtocol> {
 protected:
  void SetUp() override {
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot.AddUser("alice", "s3cret"));
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    for (const char* name : kMessageFiles) ASSERT_TRUE(m_dovecot.Deliver("alice", DataFile(name)));
    m_install.Write("message.ini", kMessages);
    m_install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), GetParam(), m_dovecot));
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
    LogIn();
  }

  void LogIn() {
    m_session.SetPort(m_server.Port());
    ASSERT_TRUE(m_session.LogIn("alice", "s3cret"));
  }
  HttpReply Post(const std::string& target, const std::string& form) {
    return m_session.Post(target, form);
  }
  // A reading command of alice's with the fields her pages send.
  HttpReply Pull(const std::string& command, const std::string& form) {
    return Post("qnpull?" + command, "UserName=alice&Digest=---&Mailbox=inbox&" + form);
  }
  HttpReply GetWithCookie(const std::string& path) { return m_session.GetWithCookie(path); }

  static std::string Find(const std::string& page, const char* pattern) {
    std::smatch m;
    return std::regex_search(page, m, std::regex(pattern)) ? m[1].str() : "";
  }

  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_server;
  FormSession m_session;
};

TEST_P(ReceiveE2eTest, ListsJapaneseMailInEveryOrder) {
  // In the order of arrival first (the shipped order is newest first).
  HttpReply list = Pull("MailList", "SortType=0");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.Header("Content-Type"), "text/html; charset=Shift_JIS");
  // Subjects and senders as Shift_JIS, whatever charset each message used.
  const std::string jis = Sjis("会議の予定"), euc = Sjis("請求書"), sjis = Sjis("こんにちは");
  const std::string ascii = "Agenda", multi = "Report with attachments";
  EXPECT_TRUE(InOrder(list.body, {Sjis("山田太郎"), jis, Sjis("鈴木花子"), euc, "zeta@example.com",
                                  sjis, "Alice Smith", ascii, "Bob", multi}))
      << list.body;

  const struct {
    int sortType;
    std::vector<std::string> order;
  } cases[] = {
      {0, {jis, euc, sjis, ascii, multi}},
      {1, {ascii, multi, sjis, jis, euc}},  // ASCII first, then by Shift_JIS code
      {2, {ascii, multi, euc, jis, sjis}},  // alice.smith, bob, hanako, taro, zeta
      {3, {multi, sjis, jis, euc, ascii}},  // 1 to 5 June
      {4, {ascii, sjis, euc, jis, multi}},  // by size
      {5, {jis, euc, sjis, multi, ascii}},  // high priority last
  };
  for (const auto& c : cases) {
    for (int reverse : {0, 1}) {
      HttpReply sorted = Pull("MailList", "Refresh=0&SortType=" + std::to_string(c.sortType) +
                                              "&SortReverse=" + std::to_string(reverse));
      std::vector<std::string> order = c.order;
      if (reverse) order.assign(c.order.rbegin(), c.order.rend());
      EXPECT_TRUE(InOrder(sorted.body, order)) << c.sortType << " " << reverse;
    }
  }
}

TEST_P(ReceiveE2eTest, OpensAMultipartMessageWithItsParts) {
  ASSERT_EQ(Pull("MailList", "").status, 200);
  HttpReply message = Pull("OpenMail", "SeqNo=5");
  ASSERT_EQ(message.status, 200);
  EXPECT_NE(message.body.find(Sjis("添付を見てください。")), std::string::npos) << message.body;
  EXPECT_NE(message.body.find("world"), std::string::npos);
  // Nothing of the mail's HTML that could run or load reaches the page's
  // mail part: a script may at most be shown as text.
  const size_t mailStart = message.body.find("class=\"mailtext\"");
  const size_t mailEnd = message.body.find("id=\"openFileForm\"");
  ASSERT_LT(mailStart, mailEnd);
  std::string lower = message.body.substr(mailStart, mailEnd - mailStart);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* banned : {"<script", "onerror", "<iframe", "javascript:alert", "evil.example"}) {
    EXPECT_EQ(lower.find(banned), std::string::npos) << banned;
  }
  // The attachment, served from the cache to the session only.
  std::string link = Find(message.body, "href=\"\\.\\.(/users/alice/cache/[^\"]*photo\\.png)\"");
  ASSERT_FALSE(link.empty()) << message.body;
  HttpReply photo = GetWithCookie(link);
  EXPECT_EQ(photo.status, 200);
  EXPECT_EQ(photo.body, DataFile("photo.png"));
  EXPECT_EQ(Get(m_server.Port(), link).status, 404);

  // The embedded message opens through OpenFile.
  std::string embedded = Find(message.body, "WinOpenFile\\('([^']*message\\.dat)'\\)");
  ASSERT_FALSE(embedded.empty()) << message.body;
  HttpReply inner = Pull("OpenFile", "FileName=" + embedded);
  EXPECT_NE(inner.body.find("Inner note"), std::string::npos) << inner.body;
  EXPECT_NE(inner.body.find("This is the embedded message."), std::string::npos);
  EXPECT_NE(Pull("OpenFile", "FileName=../userinfo.ini").body.find("code17"), std::string::npos);

  // Its neighbours: the fourth message before it, none after it.
  EXPECT_TRUE(InOrder(message.body, {"name=\"SeqNo\" value=\"4\"", "name=\"SeqNo\" value=\"\""}));
  EXPECT_NE(Pull("OpenMail", "SeqNo=9").body.find("code31"), std::string::npos);
}

TEST_P(ReceiveE2eTest, DownloadSendsTheStoredMessageAndCheckNewMailCounts) {
  ASSERT_EQ(Pull("MailList", "").status, 200);
  HttpReply download = Pull("Download", "SeqNo=1");
  const std::string stored = DataFile("jis.eml");
  EXPECT_EQ(download.status, 200);
  // Saved, not shown, under its subject: whole in filename*, in ASCII in
  // filename.
  EXPECT_EQ(download.Header("Content-Type"), "message/rfc822");
  EXPECT_EQ(download.Header("Content-Disposition"),
            "attachment; filename=\"message.eml\"; "
            "filename*=UTF-8''%E4%BC%9A%E8%AD%B0%E3%81%AE%E4%BA%88%E5%AE%9A.eml");
  EXPECT_EQ(download.Header("Content-Length"), std::to_string(stored.size()));
  EXPECT_EQ(download.body, stored);
  HttpReply converted = Pull("Download", "SeqNo=1&Convert=1");
  EXPECT_EQ(converted.Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(converted.Header("Content-Disposition"), download.Header("Content-Disposition"));
  EXPECT_EQ(Pull("Download", "SeqNo=4").Header("Content-Disposition"),
            "attachment; filename=\"Agenda.eml\"; filename*=UTF-8''Agenda.eml");
  EXPECT_NE(converted.body.find("Subject: " + Sjis("会議の予定") + "\r\n"), std::string::npos);
  EXPECT_NE(converted.body.find(Sjis("本日の会議は十時からです。")), std::string::npos);
  for (const auto& entry : fs::recursive_directory_iterator(m_install.Path() + "/users/alice")) {
    EXPECT_NE(entry.path().extension(), ".dwn") << entry.path();
  }
  HttpReply missing = Pull("Download", "SeqNo=9");
  EXPECT_NE(missing.body.find("ERROR!!<BR>\r\ncode31<BR>"), std::string::npos) << missing.body;

  ASSERT_TRUE(m_dovecot.Deliver("alice", DataFile("ascii.eml")));
  ASSERT_TRUE(m_dovecot.Deliver("alice", DataFile("sjis.eml")));
  HttpReply more = Pull("CheckNewMail", "");
  EXPECT_NE(more.body.find(Sjis("新着メールが <STRONG>2</STRONG>")), std::string::npos)
      << more.body;
}

// Who sent a message: the message page shows each address beside its name
// (a display name alone can pass for anyone), the list gives it as the
// sender's title. An attachment is saved under its own name, a picture
// still opens in the page.
TEST_P(ReceiveE2eTest, SendersShowTheirAddressesAndFilesTheirNames) {
  const std::string pdf = "%PDF-1.4 invoice\n";
  ASSERT_TRUE(m_dovecot.Deliver(
      "alice",
      "From: =?ISO-2022-JP?B?GyRCN1BNfUl0GyhC?= <keiri@example.jp>\r\n"
      "Sender: Bulk <bounce@lists.example.jp>\r\n"
      "Reply-To: \"<b>Desk</b>\" <desk@example.jp>\r\n"
      "To: alice@example.jp\r\nSubject: Invoice\r\n"
      "Date: Sun, 02 Jun 2024 09:00:00 +0900\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nThe invoice.\r\n"
      "--b\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename*=UTF-8''%E8%AB%8B%E6%B1%82%E6%9B%B8.pdf\r\n"
      "\r\nJVBERi0xLjQgaW52b2ljZQo=\r\n--b--\r\n"));
  HttpReply list = Pull("MailList", "");
  ASSERT_EQ(list.status, 200);
  EXPECT_NE(list.body.find("<TD title=\"keiri@example.jp\">" + Sjis("経理部") + "</TD>"),
            std::string::npos)
      << list.body;
  HttpReply message = Pull("OpenMail", "SeqNo=6");
  ASSERT_EQ(message.status, 200);
  EXPECT_TRUE(InOrder(message.body, {Sjis("経理部") + " &lt;keiri@example.jp&gt;",
                                     "Bulk &lt;bounce@lists.example.jp&gt;",
                                     "&lt;b&gt;Desk&lt;/b&gt; &lt;desk@example.jp&gt;"}))
      << message.body;
  // A message without Sender and Reply-To shows neither row.
  HttpReply plain = Pull("OpenMail", "SeqNo=4");
  EXPECT_NE(plain.body.find("Alice Smith &lt;alice.smith@example.com&gt;"), std::string::npos)
      << plain.body;
  EXPECT_EQ(plain.body.find(Sjis("送信者")), std::string::npos);
  EXPECT_EQ(plain.body.find(Sjis("返信先")), std::string::npos);

  std::string link = Find(message.body, "href=\"\\.\\.(/users/alice/cache/[^\"]*\\.pdf)\"");
  ASSERT_FALSE(link.empty()) << message.body;
  HttpReply file = GetWithCookie(BrowserPath(link));
  EXPECT_EQ(file.status, 200) << link;
  EXPECT_EQ(file.body, pdf);
  EXPECT_EQ(file.Header("Content-Disposition"),
            "attachment; filename=\"attachment.pdf\"; "
            "filename*=UTF-8''%E8%AB%8B%E6%B1%82%E6%9B%B8.pdf");
  HttpReply withPhoto = Pull("OpenMail", "SeqNo=5");
  std::string photo = Find(withPhoto.body, "href=\"\\.\\.(/users/alice/cache/[^\"]*photo\\.png)\"");
  ASSERT_FALSE(photo.empty()) << withPhoto.body;
  HttpReply image = GetWithCookie(photo);
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.Header("Content-Type"), "image/png");
  EXPECT_EQ(image.Header("Content-Disposition"), "");
}

// Attachments named like the files the server never hands out (message
// caches, download files, indexes, hidden files): each link on the message
// page must open its own file.
TEST_P(ReceiveE2eTest, AttachmentsNamedLikeRefusedFilesAreServed) {
  const struct {
    const char* name;
    const char* base64;  // of the content
    const char* content;
  } parts[] = {
      {"x.mbc", "bWJj", "mbc"},
      {"x.dwn", "ZHdu", "dwn"},
      {"$_mail_$.dat", "bWFpbA==", "mail"},
      {"$_list_$.dat", "bGlzdA==", "list"},
      {".htaccess", "aHQ=", "ht"},
  };
  std::string mail =
      "From: bob@example.org\r\nTo: alice@example.jp\r\nSubject: Odd names\r\n"
      "Date: Sun, 02 Jun 2024 09:00:00 +0900\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: text/plain\r\n\r\nSee the files.\r\n";
  for (const auto& part : parts) {
    mail += std::string(
                "--b\r\nContent-Type: application/octet-stream\r\n"
                "Content-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"") +
            part.name + "\"\r\n\r\n" + part.base64 + "\r\n";
  }
  mail += "--b--\r\n";
  ASSERT_TRUE(m_dovecot.Deliver("alice", mail));
  ASSERT_EQ(Pull("MailList", "").status, 200);
  HttpReply message = Pull("OpenMail", "SeqNo=6");
  ASSERT_EQ(message.status, 200);
  std::vector<std::string> links;
  const std::regex link("href=\"\\.\\.(/users/alice/cache/[^\"]*)\"");
  for (std::sregex_iterator m(message.body.begin(), message.body.end(), link), end; m != end; ++m) {
    links.push_back((*m)[1].str());
  }
  ASSERT_EQ(links.size(), std::size(parts)) << message.body;
  for (size_t i = 0; i < links.size(); ++i) {
    HttpReply file = GetWithCookie(links[i]);
    EXPECT_EQ(file.status, 200) << links[i];
    EXPECT_EQ(file.body, parts[i].content) << links[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Protocols, ReceiveE2eTest, ::testing::Values(kPop3, kImap4),
                         ProtocolName());

}  // namespace
}  // namespace e2e
