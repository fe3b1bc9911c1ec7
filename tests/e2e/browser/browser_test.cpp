// A newcomer's path in a real browser: headless Chromium, driven by
// browser_steps.py, against qnhttpd over a copy of the default installation
// and a private dovecot holding Japanese mail. Every step checks what the
// page shows and saves a screenshot in the test's output folder
// (<build>/tests/browser-output/<test>/).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/mail_fields.h"
#include "tests/support/smtp_fixture.h"
#include "tests/support/time_scale.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kPython[] = "/usr/bin/python3";
const char kUser[] = "hanako";
const char kPassword[] = "sakura-2024";
// One scenario, browser start included; it is ended whole when overdue.
const auto kScenarioTime = std::chrono::seconds(ScaledSeconds(240));

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What keeps the browser steps from running here; "" when nothing does.
std::string MissingBrowser() {
  for (const char* program : {"/usr/bin/chromium", "/usr/bin/chromedriver", kPython}) {
    if (access(program, X_OK) != 0) return std::string(program) + " is not installed";
  }
  // Debian's selenium lives beside Debian's python only.
  if (std::system("/usr/bin/python3 -c 'import selenium' >/dev/null 2>&1") != 0) {
    return "python3-selenium is not installed";
  }
  return "";
}

// Runs the steps in a process group of their own (python, chromedriver,
// chromium) with output to logPath, and ends that group when the steps are
// done or overdue. The exit status, or -1 when it had to be ended.
int RunInOwnGroup(std::vector<std::string> args, const std::string& logPath) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  setpgid(pid, pid);  // also here, so the group exists whoever runs first
  auto deadline = std::chrono::steady_clock::now() + kScenarioTime;
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Whatever the steps left behind in their group goes too.
  kill(-pid, SIGKILL);
  if (done == 0) {
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing = MissingBrowser();
    // CI installs the browser with scripts/setup.sh: there a missing one is a fault.
    if (!missing.empty() && std::getenv("CI")) FAIL() << missing;
    if (!missing.empty()) GTEST_SKIP() << missing;
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot.AddUser(kUser, kPassword));
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    for (const fs::path& message : Messages()) {
      ASSERT_TRUE(m_dovecot.Deliver(kUser, ReadAll(message))) << message;
    }
    PointNewUsersAtDovecot();
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
  }

  // The sample mailbox, in the order it arrives.
  static std::vector<fs::path> Messages() {
    std::vector<fs::path> messages;
    for (const auto& entry : fs::directory_iterator(QN_TEST_DATA "/browser")) {
      if (entry.path().extension() == ".eml") messages.push_back(entry.path());
    }
    std::sort(messages.begin(), messages.end());
    return messages;
  }

  // The protocol of the scenario: POP3 unless the suite runs over each.
  virtual ReceiveProtocol Protocol() const { return kPop3; }

  // As scripts/demo does: new users are allowed and take the _system
  // level's settings, USER/PASS or LOGIN at the test's dovecot.
  void PointNewUsersAtDovecot() {
    std::string shared = m_install.Path() + "/qnshare.ini";
    ASSERT_TRUE(WriteProfileString(shared.c_str(), "Settings", "AllowAddNewUser", "TRUE"));
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), Protocol(), m_dovecot));
  }

  // Mail goes out through smtp, from hanako@example.com.
  void SendThrough(smtptest::SmtpServer& smtp) {
    ASSERT_TRUE(smtp.Start());
    std::string ini = m_install.Path() + "/_default/_system/userinfo.ini";
    std::string port = std::to_string(smtp.Port());
    const ProfileKeyValue values[] = {
        {"SndServerName", "127.0.0.1"},
        {"SndPortNumber", port.c_str()},
        {"MailAddress", "hanako@example.com"},
    };
    ASSERT_TRUE(WriteProfileStrings(ini.c_str(), "Settings", values, std::size(values)));
  }

  // The only message smtp received, as a mail reader reads it, after a
  // check of its envelope recipients.
  static MailFields TheOneMessage(const smtptest::SmtpServer& smtp,
                                  const std::vector<std::string>& rcptTos) {
    EXPECT_TRUE(smtp.WaitForMessages(1));
    std::vector<smtptest::ReceivedMail> mails = smtp.Messages();
    if (mails.size() != 1) {
      ADD_FAILURE() << mails.size() << " messages arrived";
      return MailFields();
    }
    EXPECT_EQ(mails[0].rcptTos, rcptTos);
    MailFields fields = ReadMailFields(mails[0].data);
    EXPECT_FALSE(fields.empty()) << mails[0].data;
    return fields;
  }

  static std::string WithoutLastLineEnds(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // Runs one scenario of browser_steps.py; its step lines and any failure
  // become the test's messages.
  void RunSteps(const std::string& scenario) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // "ANewcomerReadsJapaneseMail/IMAP4" saves to ANewcomerReadsJapaneseMail-IMAP4.
    std::string folder = test->name();
    std::replace(folder.begin(), folder.end(), '/', '-');
    fs::path out = fs::path(QN_BROWSER_OUTPUT) / folder;
    fs::remove_all(out);
    fs::create_directories(out);
    std::string log = (out / "steps.log").string();
    int status = RunInOwnGroup({kPython, QN_BROWSER_STEPS, scenario, "--url",
                                "http://127.0.0.1:" + std::to_string(m_server.Port()), "--user",
                                kUser, "--password", kPassword, "--out", out.string(), "--install",
                                m_install.Path(), "--data", QN_TEST_DATA "/browser"},
                               log);
    std::string steps = ReadAll(log);
    EXPECT_EQ(status, 0) << (status < 0 ? "the steps were ended after their time\n" : "") << steps
                         << "\nqnhttpd log:\n"
                         << m_server.Log();
    if (status == 0) std::cout << steps;
  }

  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_server;
};

// The scenarios that read, write and file mail, over POP3 and over IMAP4.
class BrowserOverEachProtocol : public BrowserTest,
                                public ::testing::WithParamInterface<ReceiveProtocol> {
 protected:
  ReceiveProtocol Protocol() const override { return GetParam(); }
};

// Open "/", a wrong password, the right one, log out, and the page left
// from before the logout no longer works.
TEST_F(BrowserTest, ANewcomerLogsInAndOut) {
  RunSteps("session");
}

// Every page template of the default installation, rendered for a logged-in
// user, reads in Chromium as Shift_JIS with its Japanese texts intact.
TEST_F(BrowserTest, EveryDefaultPageRendersInShiftJis) {
  RunSteps("pages");
}

// The inbox with Japanese subjects, a Japanese message, its image
// attachment, back, sorting by date, then logging out.
TEST_P(BrowserOverEachProtocol, ANewcomerReadsJapaneseMail) {
  RunSteps("reading");
}

// A UTF-8 message with characters Shift_JIS lacks, an HTML newsletter whose
// pictures are on the network (none is asked for; its link opens a new tab
// that learns nothing of the page) and an attachment named in RFC 2231
// pieces, fetched under its name.
TEST_P(BrowserOverEachProtocol, TodaysMailReadsAsWritten) {
  RunSteps("todays-mail");
}

// Plain text with '<' and '>' reads whole; a multipart/alternative shows its
// HTML alternative alone, with no attachments heading.
TEST_F(BrowserTest, PlainTextAndAlternativesReadWhole) {
  RunSteps("whole-text");
}

// On a phone 390 pixels wide the inbox, the mailbox page, a message and the
// reply page need no sideways scrolling, every date of the list is in view, and a message
// has its buttons below the body too.
TEST_F(BrowserTest, ThePagesFitAPhone) {
  RunSteps("phone");
}

// A mailbox "work" made and titled 仕事 on the mailbox page, two messages
// ticked in the inbox and moved there, then only they are listed in it; one
// removed from its page lands in the trash (ごみ箱), and removed there by its
// check box, once confirmed, it is gone.
TEST_P(BrowserOverEachProtocol, ANewcomerFilesMailIntoAMailbox) {
  RunSteps("filing");
}

// No page stands between the user and the mail, on a desktop 1366 pixels
// wide and on a phone: a wrong then the right password on the page of the
// refusal, the inbox right after the login, a mailbox made on the mailbox
// page and a message moved on the list, each with its notice, which a
// reload (of a GET page: nothing is sent again) no longer shows.
TEST_P(BrowserOverEachProtocol, NoPageStandsBetweenTheUserAndTheMail) {
  RunSteps("straight-to-mail");
}

TEST_P(BrowserOverEachProtocol, NoPageStandsBetweenTheUserAndTheMailOnAPhone) {
  RunSteps("straight-to-mail-phone");
}

// The list page's mailbox chooser shows the open mailbox (the inbox too,
// asked for as "inbox" where IMAP4 lists "INBOX"), the inbox first; copy
// and move offer only the other mailboxes and wait for a choice.
TEST_P(BrowserOverEachProtocol, MailboxChoicesShowWhereTheReaderIs) {
  RunSteps("mailbox-choices");
}

// On a phone 390 pixels wide: in the trash a removal and "empty trash" ask
// first, a cancel keeps the mail, and emptying it takes nothing else.
TEST_P(BrowserOverEachProtocol, TheTrashAsksBeforeItForgets) {
  RunSteps("trash");
}

// Back from the logout page, to a message and on to the inbox, shows
// nothing of the mailbox: pages read by GET must not come back from the
// browser's cache or its back-forward cache.
TEST_P(BrowserOverEachProtocol, BackAfterLogoutShowsNoMail) {
  RunSteps("back-after-logout");
}

TEST_P(BrowserOverEachProtocol, BackAfterLogoutShowsNoMailOnAPhone) {
  RunSteps("back-after-logout-phone");
}

// Login leads to the inbox, newest first; a message, its neighbour, then
// Back, Back and Forward show each page again, with no prompt to send a
// form again: at 1366 pixels and on a phone 390 pixels wide.
TEST_P(BrowserOverEachProtocol, BackAndForwardRetraceTheReading) {
  RunSteps("back-forward");
}

TEST_P(BrowserOverEachProtocol, BackAndForwardRetraceTheReadingOnAPhone) {
  RunSteps("back-forward-phone");
}

// Unread rows stand out; a list the reader sorted by subject is sorted so
// again on the way back from a message, scrolled to that message's row,
// which no longer shows as unread.
TEST_F(BrowserTest, TheListKeepsItsOrderAndPlace) {
  RunSteps("sort-kept");
}

// The compose page from the inbox's write button, a Japanese letter that is
// first refused for an unknown address-book reference (the refused page
// keeps what was written) and then sent; the SMTP server gets it as written, with a
// blind copy to the writer (BccToSelf is on by default).
TEST_P(BrowserOverEachProtocol, ANewcomerWritesAJapaneseLetter) {
  smtptest::SmtpServer smtp;
  ASSERT_NO_FATAL_FAILURE(SendThrough(smtp));
  RunSteps("sending");
  // The letter of browser_steps.py.
  MailFields fields = TheOneMessage(smtp, {"taro@example.com", "hanako@example.com"});
  EXPECT_EQ(fields["subject"], "来週の打ち合わせの資料");
  EXPECT_EQ(WithoutLastLineEnds(fields["body"]),
            "田中様\n資料を添えてお送りします。\nよろしくお願いいたします。");
}

// A reply to the sender of the first sample message, quoting it, with a
// file attached from the disk through the page's file input.
TEST_F(BrowserTest, ANewcomerRepliesWithAFileAttached) {
  smtptest::SmtpServer smtp;
  ASSERT_NO_FATAL_FAILURE(SendThrough(smtp));
  RunSteps("replying");
  // The reply of browser_steps.py.
  MailFields fields = TheOneMessage(smtp, {"sato@example.jp", "hanako@example.com"});
  EXPECT_EQ(fields["subject"], "Re: 来週の打ち合わせについて");
  EXPECT_EQ(fields["to"], "sato@example.jp");
  EXPECT_EQ(fields["references"], "<browser-1@example.jp>");
  const std::string body = fields["body"];
  EXPECT_EQ(body.rfind("佐藤様\n承知しました。当日は資料を持って伺います。\n\n", 0), 0u) << body;
  EXPECT_NE(body.find("> 来週の打ち合わせは火曜日の午後二時からです。\n"), std::string::npos)
      << body;
  EXPECT_EQ(fields["attachments"],
            "photo.png=" + HexOf(ReadAll(QN_TEST_DATA "/browser/photo.png")));
}

// A page of another site (127.0.0.2) that sends its visitor to a login by
// GET, and one that posts a login form, leave the browser logged out; a mail
// holding a URL of our own send command, as text and as an HTML link, shows
// it without a link, and nothing is sent.
TEST_F(BrowserTest, AnotherSiteCannotActForTheReader) {
  smtptest::SmtpServer smtp;
  ASSERT_NO_FATAL_FAILURE(SendThrough(smtp));
  const std::string send = "http://127.0.0.1:" + std::to_string(m_server.Port()) +
                           "/bin/qnpost?SendMailNoAttach&amp;txToAddress=eve@example.net"
                           "&amp;txSubject=x&amp;taMessageBody=y";
  std::string plain = send;
  for (size_t at = 0; (at = plain.find("&amp;", at)) != std::string::npos; ++at) {
    plain.replace(at, 5, "&");
  }
  ASSERT_TRUE(m_dovecot.Deliver(
      kUser,
      "From: mallory@example.net\r\nTo: hanako@example.com\r\n"
      "Subject: Please confirm your address\r\nMessage-ID: <own-link@example.net>\r\n"
      "Date: Sat, 01 Jun 2024 12:00:00 +0900\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nConfirm here: " +
          plain + "\r\n--b\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n<p><a href=\"" +
          send + "\">Click to confirm</a></p>\r\n--b--\r\n"));
  RunSteps("other-site");
  EXPECT_FALSE(smtp.WaitForMessages(1, 500));
}

// The photo message forwarded as it is shown, a letter to a Cc alone, and a
// letter to no one that comes back to be addressed.
TEST_F(BrowserTest, AForwardCarriesItsPartsAndAnyRecipientWillDo) {
  smtptest::SmtpServer smtp;
  ASSERT_NO_FATAL_FAILURE(SendThrough(smtp));
  RunSteps("forwarding");
  // The letters of browser_steps.py, in the order they were sent.
  ASSERT_TRUE(smtp.WaitForMessages(3));
  const std::vector<smtptest::ReceivedMail> mails = smtp.Messages();
  ASSERT_EQ(mails.size(), 3u);
  auto to = [](const smtptest::ReceivedMail& mail) { return mail.rcptTos.at(0); };
  MailFields forward = ReadMailFields(mails[0].data);
  EXPECT_EQ(to(mails[0]), "jiro@example.com");
  EXPECT_EQ(forward["subject"], "FW: 写真を送ります");
  EXPECT_NE(forward["body"].find("旅行の写真を添付します。\n"), std::string::npos) << mails[0].data;
  EXPECT_EQ(forward["attachments"],
            "photo.png=" + HexOf(ReadAll(QN_TEST_DATA "/browser/photo.png")));
  EXPECT_EQ(to(mails[1]), "saburo@example.com");
  EXPECT_EQ(ReadMailFields(mails[1].data)["cc"], "saburo@example.com");
  MailFields late = ReadMailFields(mails[2].data);
  EXPECT_EQ(to(mails[2]), "shiro@example.com");
  EXPECT_EQ(late["subject"], "宛先を忘れた手紙");
  EXPECT_EQ(WithoutLastLineEnds(late["body"]), "宛先を書き忘れました。\n後から書き足します。");
}

INSTANTIATE_TEST_SUITE_P(Protocols, BrowserOverEachProtocol, ::testing::Values(kPop3, kImap4),
                         ProtocolName());

}  // namespace
}  // namespace e2e
