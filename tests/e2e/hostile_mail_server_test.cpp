// Mail servers that misbehave on purpose, through the real qnhttpd: endless
// answers, sizes announced and never sent, trickling and silence. Whatever
// the server does, the request ends within the installation's deadline with
// an error on the page, and qnhttpd's memory stays near the message cap.
#include "tests/support/hostile_mail_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "tests/e2e/http_harness.h"

namespace e2e {
namespace {

constexpr size_t kCap = size_t(1) << 20;  // MaxMessageSize of the test installation
constexpr int kDeadlineSeconds = 3;       // its MailServerDeadline
// What the process may grow by beyond a few caps: page, parser and pool.
constexpr long kSlackKb = 24 * 1024;

const char kHeader[] = "Subject: fine\r\nMessage-Id: <fine@x>\r\n\r\n";

// The peak resident size (VmHWM) of a process, in kB; -1 when unknown.
long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The message files of a POP mailbox folder.
int SavedMessages(const std::string& folder) {
  std::error_code error;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    count += entry.path().extension() == ".mbc";
  }
  return count;
}

// "tag rest" of an IMAP4 command line.
std::string TagOf(const std::string& line) {
  return line.substr(0, line.find(' '));
}

bool Has(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

// An IMAP4 server that answers the login and the selection (three messages)
// and hands the command containing `trigger` to `hostile` with its tag.
HostileMailServer::Script Imap4(const std::string& trigger,
                                std::function<void(int, const std::atomic<bool>&)> hostile) {
  return [trigger, hostile](int fd, const std::atomic<bool>& stop) {
    if (!SendText(fd, "* OK ready\r\n")) return;
    bool turned = false;
    AnswerCommands(fd, stop, [&](const std::string& line, std::string& reply) {
      const std::string tag = TagOf(line);
      if (Has(line, trigger)) {
        turned = true;
        return false;
      }
      if (Has(line, "CAPABILITY")) reply = "* CAPABILITY IMAP4rev1\r\n";
      if (Has(line, "SELECT")) reply = "* 3 EXISTS\r\n";
      if (Has(line, "LIST")) reply = "* LIST () \"/\" INBOX\r\n";
      if (Has(line, "LOGOUT")) reply = "* BYE\r\n";
      reply += tag + " OK done\r\n";
      return !Has(line, "LOGOUT");
    });
    if (turned) hostile(fd, stop);
  };
}

// A POP3 server that answers the login, STAT, UIDL and LIST from a listing
// of "number size" and TOP with a header, and hands the command `trigger`
// to `hostile`.
HostileMailServer::Script Pop3(const std::string& stat, const std::string& listing,
                               const std::string& trigger,
                               std::function<void(int, const std::atomic<bool>&)> hostile) {
  return [=](int fd, const std::atomic<bool>& stop) {
    if (!SendText(fd, "+OK ready\r\n")) return;
    bool turned = false;
    AnswerCommands(fd, stop, [&](const std::string& line, std::string& reply) {
      if (line.rfind(trigger, 0) == 0) {
        turned = true;
        return false;
      }
      if (line == "STAT") {
        reply = "+OK " + stat + "\r\n";
      } else if (line == "UIDL") {
        reply = "-ERR\r\n";
      } else if (line == "LIST") {
        reply = "+OK\r\n" + listing + ".\r\n";
      } else if (line.rfind("TOP ", 0) == 0 || line.rfind("RETR ", 0) == 0) {
        reply = "+OK\r\n" + std::string(kHeader) + "body\r\n.\r\n";
      } else {
        reply = "+OK\r\n";
      }
      return line != "QUIT";
    });
    if (turned) hostile(fd, stop);
  };
}

// A POP2 server that announces `count` messages and has none of them.
HostileMailServer::Script Pop2(const std::string& count) {
  return [count](int fd, const std::atomic<bool>& stop) {
    if (!SendText(fd, "+ POP2 ready\r\n")) return;
    AnswerCommands(fd, stop, [&](const std::string& line, std::string& reply) {
      if (line.rfind("HELO", 0) == 0) reply = "#" + count + "\r\n";
      if (line.rfind("READ", 0) == 0) reply = "=0\r\n";
      if (line == "QUIT") reply = "+ bye\r\n";
      return line != "QUIT";
    });
  };
}

// The first line of an answer, then text without end.
std::function<void(int, const std::atomic<bool>&)> Endless(const std::string& first,
                                                           const std::string& text) {
  return [first, text](int fd, const std::atomic<bool>& stop) {
    if (SendText(fd, first)) SendEndlessly(fd, stop, text);
  };
}

void Silent(int fd, const std::atomic<bool>& stop) {
  StaySilent(fd, stop);
}

// Whether done() holds within the seconds given, asked every 20 ms.
bool WaitFor(const std::function<bool()>& done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

struct Case {
  const char* name;
  const char* protocol;
  std::function<HostileMailServer::Script()> script;
  const char* command;    // MailList or OpenMail
  const char* expected;   // UTF-8 text the page must show
  const char* alsoShown;  // and this, when not null (the rest of the mailbox)
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const char kTooLong[] = "制限時間内に終わりませんでした";
const char kTooLarge[] = "大きすぎて受信できないメール";

// qnhttpd over an installation whose users read mail from `mail`, with
// alice logged in.
class HostileSite {
 public:
  HostileSite(const HostileMailServer& mail, const char* protocol, int deadlineSeconds) {
    m_install.Write("qnshare.ini",
                    "[Settings]\r\nAllowAddNewUser=TRUE\r\nMaxMessageSize=" + std::to_string(kCap) +
                        "\r\nMailServerDeadline=" + std::to_string(deadlineSeconds) + "\r\n");
    const std::string ini = m_install.Path() + "/_default/_system/userinfo.ini";
    const std::string port = std::to_string(mail.Port());
    const ProfileKeyValue values[] = {
        {"RcvProtocol", protocol},       {"RcvAuthType", "NONE"},    {"RcvServerName", "127.0.0.1"},
        {"RcvPortNumber", port.c_str()}, {"LeaveOnServer", "FALSE"},
    };
    m_ready = WriteProfileStrings(ini.c_str(), "Settings", values, 5) &&
              m_server.Start(m_install.Path(), RealModuleDir()) &&
              (m_session.SetPort(m_server.Port()), m_session.LogIn("alice", "s3cret"));
  }
  bool IsReady() const { return m_ready; }
  const InstallCopy& Install() const { return m_install; }
  QnHttpd& Server() { return m_server; }
  FormSession& Session() { return m_session; }

 private:
  InstallCopy m_install;
  QnHttpd m_server;
  FormSession m_session;
  bool m_ready = false;
};

class HostileMailServerTest : public ::testing::TestWithParam<Case> {};

TEST_P(HostileMailServerTest, EndsInTimeWithAnErrorAndBoundedMemory) {
  const Case& c = GetParam();
  HostileMailServer mail(c.script());
  HostileSite site(mail, c.protocol, kDeadlineSeconds);
  ASSERT_TRUE(site.IsReady()) << site.Server().Log();
  const InstallCopy& install = site.Install();
  QnHttpd& server = site.Server();
  FormSession& session = site.Session();
  const long before = PeakKb(server.Pid());

  const auto start = std::chrono::steady_clock::now();
  std::string form = "UserName=alice&Digest=---&Mailbox=inbox";
  if (std::string(c.command) == "OpenMail") form += "&SeqNo=1&UID=1";
  const HttpReply page = session.Post(std::string("qnpull?") + c.command, form);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  ASSERT_EQ(page.status, 200) << server.Log();
  EXPECT_LT(seconds, kDeadlineSeconds + 4.0);
  EXPECT_NE(page.body.find(cp932::FromUtf8(c.expected)), std::string::npos) << page.body;
  if (c.alsoShown) EXPECT_NE(page.body.find(c.alsoShown), std::string::npos) << page.body;
  const long grown = PeakKb(server.Pid()) - before;
  EXPECT_LT(grown, long(4 * kCap / 1024) + kSlackKb) << "kB beyond the peak before";
  // Nothing of a refused message was kept: only the ordinary one, if any.
  EXPECT_EQ(SavedMessages(install.Path() + "/users/alice/127.0.0.1/inbox"), c.alsoShown ? 1 : 0);
}

const std::string kListEntry =
    "* 1 FETCH (UID 1 RFC822.SIZE 40 FLAGS () BODY[HEADER.FIELDS (SUBJECT)] {16}\r\n"
    "Subject: again\r\n)\r\n";

INSTANTIATE_TEST_SUITE_P(
    Servers, HostileMailServerTest,
    ::testing::Values(
        // The list of a mailbox of three, answered without end.
        Case{"Imap4EndlessList", "IMAP4",
             [] { return Imap4("FETCH 1:*", Endless("", kListEntry)); }, "MailList", kTooLong,
             nullptr},
        // One byte every second inside a literal.
        Case{"Imap4TrickleInLiteral", "IMAP4",
             [] {
               return Imap4("UID FETCH", [](int fd, const std::atomic<bool>& stop) {
                 SendText(fd, "* 1 FETCH (UID 1 RFC822 {400}\r\n");
                 Trickle(fd, stop, std::string(400, 'x'), 1000);
               });
             },
             "OpenMail", kTooLong, nullptr},
        // A literal of two gigabytes announced, and bytes without end.
        Case{"Imap4HugeLiteral", "IMAP4",
             [] {
               return Imap4("UID FETCH", [](int fd, const std::atomic<bool>& stop) {
                 SendText(fd, "* 1 FETCH (UID 1 RFC822 {2000000000}\r\n");
                 SendEndlessly(fd, stop, "0123456789abcdef");
               });
             },
             "OpenMail", kTooLarge, nullptr},
        // A mailbox of one whose unique-id listing never ends.
        Case{"Pop3EndlessListing", "POP3",
             [] { return Pop3("1 100", "1 100\r\n", "UIDL", Endless("+OK\r\n", "1 same-id\r\n")); },
             "MailList", kTooLong, nullptr},
        // A message whose listed size is small, sent without end.
        Case{"Pop3EndlessMessage", "POP3",
             [] {
               return Pop3("1 100", "1 100\r\n", "RETR 1",
                           Endless("+OK\r\n", "a line of text\r\n"));
             },
             "MailList", kTooLarge, nullptr},
        // A message announced at two gigabytes beside an ordinary one.
        Case{"Pop3HugeAnnounced", "POP3",
             [] {
               return Pop3("2 2000000100", "1 2000000000\r\n2 100\r\n", "RETR 1",
                           Endless("+OK\r\n", "a line of text\r\n"));
             },
             "MailList", kTooLarge, "fine"},
        // A server that falls silent once logged in.
        Case{"Pop3Stalled", "POP3", [] { return Pop3("1 100", "1 100\r\n", "LIST", Silent); },
             "MailList", kTooLong, nullptr},
        // Two thousand million messages announced, each READ answered at once.
        Case{"Pop2CountlessMessages", "POP2", [] { return Pop2("2147483647"); }, "MailList",
             kTooLong, nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A browser that leaves ends the exchange with the mail server long before
// the deadline would.
TEST(HostileMailServerGoneTest, ABrowserThatLeavesEndsTheExchange) {
  HostileMailServer mail(Pop2("2147483647"));
  HostileSite site(mail, "POP2", 120);
  ASSERT_TRUE(site.IsReady()) << site.Server().Log();
  const int sessions = mail.Sessions();
  const std::string form = "UserName=alice&Digest=---&Mailbox=inbox";
  const std::string request =
      "POST /bin/qnpull?MailList HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: " +
      std::string(FormSession::kAgent) + "\r\nCookie: Digest=" + site.Session().Digest() +
      "\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
  const int browser = OpenConnection(site.Server().Port());
  ASSERT_GE(browser, 0);
  ASSERT_EQ(write(browser, request.data(), request.size()), ssize_t(request.size()));
  // The listing is under way (its READs are being answered), then the browser goes.
  ASSERT_TRUE(WaitFor([&] { return mail.Sessions() > sessions; }, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  close(browser);
  EXPECT_TRUE(WaitFor([&] { return mail.Finished() == mail.Sessions(); }, 10))
      << "the mail session goes on after the browser left";
}

// A reading request has its page before the server answers its closing
// command: a server slow to say goodbye does not hold the page up.
TEST(HostileMailServerGoneTest, APageDoesNotWaitForTheServersGoodbye) {
  constexpr int kDeadline = 4;
  auto sessions = std::make_shared<std::atomic<int>>(0);
  // The login's session and the first list's answer QUIT; later ones never.
  HostileMailServer mail([sessions](int fd, const std::atomic<bool>& stop) {
    const bool answers = (*sessions)++ < 2;
    Pop3("1 100", "1 100\r\n", answers ? "NONE" : "QUIT", Silent)(fd, stop);
  });
  HostileSite site(mail, "POP3", kDeadline);
  ASSERT_TRUE(site.IsReady()) << site.Server().Log();
  const std::string form = "UserName=alice&Digest=---&Mailbox=inbox";
  const HttpReply taken = site.Session().Post("qnpull?MailList", form);
  ASSERT_EQ(200, taken.status);
  ASSERT_NE(taken.body.find("fine"), std::string::npos) << taken.body;
  // The saved list, read beside the user's other readers.
  const auto start = std::chrono::steady_clock::now();
  const HttpReply page = site.Session().Post("qnpull?MailList", form + "&Refresh=0");
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(200, page.status);
  EXPECT_NE(page.body.find("fine"), std::string::npos) << page.body;
  EXPECT_LT(seconds, kDeadline / 2.0) << site.Server().Log();
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A reading page may be made while the server checks the password, but it
// goes out only once the server accepts it: a server that refuses the
// stored password, slowly, gets the request the error page of a refused
// login, with nothing of the mailbox on it.
TEST(RefusedLoginTest, APageMadeWhileThePasswordIsCheckedIsNotSent) {
  auto refuse = std::make_shared<std::atomic<bool>>(false);
  HostileMailServer mail([refuse](int fd, const std::atomic<bool>& stop) {
    const bool refused = *refuse;
    Pop3("1 100", "1 100\r\n", refused ? "PASS" : "NONE",
         [](int fd, const std::atomic<bool>& stop) {
           // Long enough for the page to be made first.
           std::this_thread::sleep_for(std::chrono::milliseconds(300));
           if (!SendText(fd, "-ERR refused\r\n")) return;
           AnswerCommands(fd, stop, [](const std::string& line, std::string& reply) {
             reply = "+OK\r\n";
             return line != "QUIT";
           });
         })(fd, stop);
  });
  HostileSite site(mail, "POP3", kDeadlineSeconds);
  ASSERT_TRUE(site.IsReady()) << site.Server().Log();
  const std::string form = "UserName=alice&Digest=---&Mailbox=inbox";
  // The list is fetched and saved, the message read and so cached.
  const HttpReply listed = site.Session().Post("qnpull?MailList", form);
  const size_t at = listed.body.find("data-uid=\"");
  ASSERT_NE(at, std::string::npos) << listed.body;
  const std::string uid = listed.body.substr(at + 10, listed.body.find('"', at + 10) - at - 10);
  const std::string message = form + "&SeqNo=1&UID=" + uid;
  const struct {
    const char* command;
    std::string form;
  } cases[] = {
      {"MailList", form + "&Refresh=0"},
      {"OpenMail", message},
  };
  ASSERT_NE(site.Session().Post("qnpull?OpenMail", message).body.find("fine"), std::string::npos);
  for (const auto& c : cases) {
    *refuse = false;
    const HttpReply shown = site.Session().Post(std::string("qnpull?") + c.command, c.form);
    EXPECT_NE(shown.body.find("fine"), std::string::npos) << c.command << ": " << shown.body;
    *refuse = true;
    const HttpReply page = site.Session().Post(std::string("qnpull?") + c.command, c.form);
    EXPECT_EQ(200, page.status) << c.command;
    EXPECT_NE(page.body.find(cp932::FromUtf8("認証に失敗しました")), std::string::npos)
        << c.command << ": " << page.body;
    EXPECT_EQ(page.body.find("fine"), std::string::npos) << c.command << ": " << page.body;
  }
}

// Over IMAP4 a saved list is only looked up while the server checks the
// password; the page goes out once the login and then the mailbox's
// selection have held. A server that refuses either gets no list shown. The
// session still leaves the mailbox before it logs out.
TEST(RefusedLoginTest, ASavedListShownAheadNeedsTheLoginAndTheSelection) {
  enum class Refusal { kNone, kLogin, kSelect };
  auto refusal = std::make_shared<std::atomic<Refusal>>(Refusal::kNone);
  // The commands of the last session, by name.
  auto commands = std::make_shared<std::string>();
  auto guard = std::make_shared<std::mutex>();
  HostileMailServer mail([refusal, commands, guard](int fd, const std::atomic<bool>& stop) {
    const Refusal refused = *refusal;
    if (!SendText(fd, "* OK ready\r\n")) return;
    std::string names;
    AnswerCommands(fd, stop, [&](const std::string& line, std::string& reply) {
      const std::string tag = TagOf(line);
      const size_t name = line.find(' ') + 1;
      names += line.substr(name, line.find(' ', name) - name) + " ";
      if (Has(line, "LOGOUT")) {
        std::lock_guard<std::mutex> lock(*guard);
        *commands = names;
      }
      std::string done = " OK done\r\n";
      if (Has(line, "CAPABILITY")) reply = "* CAPABILITY IMAP4rev1 UNSELECT\r\n";
      if (Has(line, "LOGIN") && refused == Refusal::kLogin) {
        // Long enough for the page to be made first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        done = " NO refused\r\n";
      }
      if (Has(line, "SELECT")) {
        reply = "* 1 EXISTS\r\n* OK [UIDVALIDITY 7]\r\n";
        if (refused == Refusal::kSelect) done = " NO no such mailbox\r\n";
      }
      if (Has(line, "FETCH 1:*")) {
        reply =
            "* 1 FETCH (UID 1 RFC822.SIZE 40 FLAGS (\\Seen) BODY[HEADER.FIELDS (SUBJECT)] {18}"
            "\r\nSubject: shelved\r\n)\r\n";
      }
      if (Has(line, "LOGOUT")) reply = "* BYE\r\n";
      reply += tag + done;
      return !Has(line, "LOGOUT");
    });
  });
  HostileSite site(mail, "IMAP4", kDeadlineSeconds);
  ASSERT_TRUE(site.IsReady()) << site.Server().Log();
  const std::string form = "UserName=alice&Digest=---&Mailbox=inbox";
  const HttpReply listed = site.Session().Post("qnpull?MailList", form);
  ASSERT_NE(listed.body.find("shelved"), std::string::npos) << listed.body;
  const struct {
    Refusal refusal;
    bool listShown;
    const char* shown;  // UTF-8 text the page must show, or null
  } cases[] = {
      {Refusal::kNone, true, nullptr},
      {Refusal::kLogin, false, "認証に失敗しました"},
      {Refusal::kSelect, false, nullptr},
      {Refusal::kNone, true, nullptr},
  };
  const auto finished = [&] {
    WaitFor([&] { return mail.Finished() >= mail.Sessions(); }, 10);
    std::lock_guard<std::mutex> lock(*guard);
    return *commands;
  };
  for (const auto& c : cases) {
    *refusal = c.refusal;
    const HttpReply page = site.Session().Post("qnpull?MailList", form + "&Refresh=0");
    const int n = int(&c - cases);
    if (c.refusal == Refusal::kNone) {
      // One selection, left before the logout.
      EXPECT_NE(finished().find("CAPABILITY LIST SELECT UNSELECT LOGOUT"), std::string::npos)
          << n << ": " << finished();
    }
    EXPECT_EQ(200, page.status) << n;
    EXPECT_EQ(page.body.find("shelved") != std::string::npos, c.listShown)
        << n << ": " << page.body;
    if (c.shown) {
      EXPECT_NE(page.body.find(cp932::FromUtf8(c.shown)), std::string::npos) << n << page.body;
    }
  }
}
}  // namespace
}  // namespace e2e
