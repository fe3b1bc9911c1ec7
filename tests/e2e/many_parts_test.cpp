// A message of a hundred thousand MIME parts read through qnhttpd from a real
// dovecot over POP3: its page keeps the parts up to the cap and shows the rest
// as text, the download gives it as it came, and a client that asks for the
// page and hangs up at once leaves a request that ends and is logged.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"

namespace e2e {
namespace {

constexpr int kParts = 100000;
const char kOpenMailLine[] = " 127.0.0.1 POST /bin/qnpull OpenMail ";

std::string ManyParts() {
  std::string text =
      "From: flood@example.jp\r\nTo: alice@example.jp\r\nSubject: parts\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
  for (int i = 0; i < kParts; ++i) {
    text += "--b\r\nContent-Type: text/plain\r\n\r\npart-" + std::to_string(i) + "-end\r\n";
  }
  return text + "--b--\r\n";
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ManyPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot.AddUser("alice", "s3cret"));
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    ASSERT_TRUE(m_dovecot.Deliver("alice", m_message));
    m_install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), kPop3, m_dovecot));
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
    m_session.SetPort(m_server.Port());
    ASSERT_TRUE(m_session.LogIn("alice", "s3cret"));
  }

  HttpReply Pull(const std::string& command, const std::string& form) {
    return m_session.Post("qnpull?" + command, "UserName=alice&Digest=---&Mailbox=inbox&" + form);
  }

  // Sends OpenMail for the first message and closes the connection at once.
  bool OpenAndHangUp() {
    const std::string form = "UserName=alice&Digest=---&Mailbox=inbox&SeqNo=1";
    const std::string request =
        "POST /bin/qnpull?OpenMail HTTP/1.1\r\nHost: x\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: " +
        std::string(FormSession::kAgent) + "\r\nCookie: Digest=" + m_session.Digest() +
        "\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_server.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool sent = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                write(s, request.data(), request.size()) == ssize_t(request.size());
    if (s >= 0) close(s);
    return sent;
  }

  // Waits (at most 60 s) until the log holds count lines with text.
  bool LogCounts(const std::string& text, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Count(m_server.Log(), text) < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  const std::string m_message = ManyParts();
  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_server;
  FormSession m_session;
};

TEST_F(ManyPartsTest, PageKeepsTheCapAndShowsTheRestAsText) {
  ASSERT_EQ(Pull("MailList", "").status, 200);
  HttpReply page = Pull("OpenMail", "SeqNo=1");
  ASSERT_EQ(page.status, 200);
  // The parts before the cap are shown as parts; the one that reached it
  // shows its own header and every later part as text, in order.
  EXPECT_TRUE(InOrder(page.body, {"part-0-end", "part-998-end", "Content-Type: text/plain",
                                  "part-999-end", "--b", "part-99999-end"}));
  EXPECT_EQ(Count(page.body, "part-50000-end"), Count(page.body, "part-0-end"));

  HttpReply download = Pull("Download", "SeqNo=1");
  EXPECT_EQ(download.status, 200);
  EXPECT_TRUE(download.body == m_message) << download.body.size() << " bytes";

  // A client that leaves at once: its request still ends, and is logged.
  ASSERT_TRUE(OpenAndHangUp());
  EXPECT_TRUE(LogCounts(kOpenMailLine, 2)) << m_server.Log();
  EXPECT_EQ(0, m_server.Stop());
}

}  // namespace
}  // namespace e2e
