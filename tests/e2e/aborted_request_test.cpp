// A message of several megabytes read over POP3 whose pages and files the
// client gives up on mid-way, again and again, then the server shut down: it
// must end cleanly, and a sanitizer build of it must report no leak (nothing
// held by the modules' code, nothing left behind by the aborted requests).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/sanitizer_report.h"

namespace e2e {
namespace {

constexpr size_t kAttachmentBytes = 6 << 20;
constexpr int kRounds = 3;

// A text part and a base64 attachment of kAttachmentBytes.
std::string HugeMessage() {
  std::string mail =
      "From: bob@example.org\r\nTo: alice@example.jp\r\nSubject: Huge\r\n"
      "Date: Sun, 02 Jun 2024 09:00:00 +0900\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: text/plain\r\n\r\n";
  for (int i = 0; i < 20000; ++i) mail += "line " + std::to_string(i) + " of the text part\r\n";
  mail +=
      "--b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"big.bin\"\r\n\r\n";
  const std::string line(76, 'A');  // zero bytes
  for (size_t n = 0; n < kAttachmentBytes / 57; ++n) mail += line + "\r\n";
  return mail + "--b--\r\n";
}

std::string PostRequest(const FormSession& session, const std::string& target,
                        const std::string& form) {
  return "POST /bin/" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
         "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: " + FormSession::kAgent +
         "\r\nCookie: Digest=" + session.Digest() +
         "\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
}

TEST(AbortedRequestTest, HugeMessageAbortedMidwayThenACleanShutdown) {
  if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
  DovecotFixture dovecot;
  ASSERT_TRUE(dovecot.AddUser("alice", "s3cret"));
  std::string error;
  ASSERT_TRUE(dovecot.Start(&error)) << error;
  ASSERT_TRUE(dovecot.Deliver("alice", HugeMessage()));
  InstallCopy install;
  install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
  ASSERT_TRUE(PointNewUsersAt(install.Path(), kPop3, dovecot));
  QnHttpd server;
  ASSERT_TRUE(server.Start(install.Path(), RealModuleDir())) << server.Log();
  FormSession session(server.Port());
  ASSERT_TRUE(session.LogIn("alice", "s3cret"));
  const std::string fields = "UserName=alice&Digest=---&Mailbox=inbox&";
  ASSERT_EQ(session.Post("qnpull?MailList", fields).status, 200);

  const HttpReply page = session.Post("qnpull?OpenMail", fields + "SeqNo=1");
  ASSERT_EQ(page.status, 200);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page.body, m,
                                std::regex("href=\"\\.\\.(/users/alice/cache/[^\"]*big\\.bin)\"")))
      << page.body.substr(0, 2000);
  const std::string fileRequest = "GET " + m[1].str() +
                                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                  "User-Agent: " +
                                  FormSession::kAgent + "\r\nCookie: Digest=" + session.Digest() +
                                  "\r\n\r\n";
  for (int round = 0; round < kRounds; ++round) {
    const size_t part = 64 << 10;
    EXPECT_GT(SendAndHangUp(server.Port(),
                            PostRequest(session, "qnpull?Download", fields + "SeqNo=1"), part),
              0u);
    EXPECT_GT(SendAndHangUp(server.Port(),
                            PostRequest(session, "qnpull?OpenMail", fields + "SeqNo=1"), part),
              0u);
    EXPECT_GT(SendAndHangUp(server.Port(), fileRequest, part), 0u);
    // Given up before the answer began.
    SendAndHangUp(server.Port(), PostRequest(session, "qnpull?Download", fields + "SeqNo=1"), 0);
  }
  // Still serving after all that.
  EXPECT_EQ(session.Post("qnpull?MailList", fields).status, 200);

  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(SanitizerReport(server.Log()), "");
}

}  // namespace
}  // namespace e2e
