// The protocol-detecting store with POP2 among the protocols: it finds each
// protocol where it is served, and a protocol tried after another never
// sends the password to the port of a protocol it does not speak.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <mutex>

#include "mail/net/apop_server.h"
#include "mail/net/auto_mail_server.h"
#include "mail/net/imap4_server.h"
#include "mail/net/pop2_server.h"
#include "mail/net/pop3_client_builders.h"
#include "tests/mail/net/pop3_test_support.h"
#include "tests/mail/net/scripted_server.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/fake_pop2_server.h"
#include "tests/support/fake_pop3_server.h"

namespace {

using Strings = std::vector<std::string>;

// An IMAP4 server that greets, refuses every command and records the lines.
class ImapRecorder {
 public:
  // The server thread starts here and calls Serve, which fills m_lines.
  ImapRecorder() : m_server([this](int fd) { Serve(fd); }) {}
  int Port() const { return m_server.Port(); }
  // Join waits until the session has ended, so every line is recorded before it is copied.
  Strings Lines() {
    m_server.Join();
    return m_lines;
  }

 private:
  void Serve(int fd) {
    if (!SendBytes(fd, "* OK IMAP4rev1 ready\r\n")) return;
    std::string pending;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    // Each wait lasts at most two seconds; silence that long, or a closed or failed receive, ends
    // the session.
    while (poll(&p, 1, 2000) > 0) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      pending.append(buf, size_t(n));
      // Splits the bytes received so far at each LF; a line that is still incomplete stays in
      // pending until the next receive.
      for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, lf);
        pending.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        m_lines.push_back(line);
        // The tag is the text before the first space, or the whole line when it has none; every
        // command is answered NO.
        const std::string tag = line.substr(0, line.find(' '));
        if (!SendBytes(fd, tag + " NO refused\r\n")) return;
      }
    }
  }

  Strings m_lines;
  // Declared after m_lines, so m_lines exists before the thread that fills it starts.
  ScriptedServer m_server;
};

// Returns true when any line begins with any of the verbs; the comparison is case-sensitive.
bool AnyStartsWith(const Strings& lines, std::initializer_list<const char*> verbs) {
  for (const std::string& line : lines) {
    for (const char* verb : verbs) {
      if (line.rfind(verb, 0) == 0) return true;
    }
  }
  return false;
}

TEST(Pop2Auto, NoPasswordReachesThePortOfAnotherProtocol) {
  enum Configured { kNone, kPop2, kPop3, kImap4 };
  // Each value indexes ports[] below; kNone passes port 0, leaving the store to take each
  // protocol's port from the factory.
  for (Configured configured : {kNone, kPop2, kPop3, kImap4}) {
    SCOPED_TRACE(int(configured));
    Pop3UserFolders folders;  // short time-outs
    FakePop2Server pop2({});
    FakePop3Server pop3({});
    ImapRecorder imap;
    CMailClientFactory factory = DefaultMailClientFactory();
    AddPop3Clients(factory);
    factory.pop2Port = pop2.Port();
    factory.pop3Port = pop3.Port();
    factory.imap4Port = imap.Port();
    const int ports[] = {0, pop2.Port(), pop3.Port(), imap.Port()};
    {
      CAutoMailServer store("127.0.0.1", ports[configured], false, factory);
      // The wrong password makes every protocol refuse, so the store tries them all; the inner
      // scope ends the store before the servers stop.
      EXPECT_EQ(store.Login("alice", "wrong"), E_LOGIN);
    }
    // The fake servers are stopped before their sessions and commands are read.
    pop2.Stop();
    pop3.Stop();
    // Each server was asked once (POP3 twice: APOP, then USER and PASS), in
    // its own protocol only.
    EXPECT_EQ(pop2.Sessions(), 1);
    EXPECT_EQ(pop2.Commands(), (Strings{"HELO alice wrong"}));
    EXPECT_EQ(pop3.Sessions(), 2);
    EXPECT_FALSE(AnyStartsWith(pop3.Commands(), {"HELO", "a", "A"}));
    const Strings imapLines = imap.Lines();
    // The IMAP4 port was reached, yet it received none of the POP verbs.
    EXPECT_FALSE(imapLines.empty());
    EXPECT_FALSE(AnyStartsWith(imapLines, {"HELO", "USER", "PASS", "APOP"}));
  }
}

class Pop2AutoDovecot : public ::testing::Test {
 protected:
  // Dovecot is started once for the suite; on failure the fixture is deleted, so SetUp's assertion
  // fails each test instead of the suite crashing.
  static void SetUpTestSuite() {
    if (!DovecotFixture::IsInstalled()) return;
    m_dovecot = new DovecotFixture;
    m_dovecot->AddUser("alice", "s3cret");
    std::string error;
    if (!m_dovecot->Start(&error)) {
      ADD_FAILURE() << error;
      TearDownTestSuite();
    }
  }
  static void TearDownTestSuite() {
    delete m_dovecot;
    m_dovecot = nullptr;
  }
  void SetUp() override {
    // Without dovecot, every test of the suite is skipped rather than failed.
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot) << "dovecot did not start";
  }

  static DovecotFixture* m_dovecot;
};

DovecotFixture* Pop2AutoDovecot::m_dovecot = nullptr;

TEST_F(Pop2AutoDovecot, FindsEachProtocolWhereItIsServed) {
  enum Found { kPop2, kApop, kImap4 };
  struct Case {
    const char* name;
    int configured;  // 1: the POP2 port, 2: the POP3 port, 3: the IMAP4 port
    const char* pop2Password;
    Found found;
  } cases[] = {
      {"none configured: IMAP4", 0, "other", kImap4},
      {"the IMAP4 port", 3, "other", kImap4},
      {"the POP3 port", 2, "other", kApop},
      {"the POP2 port", 1, "s3cret", kPop2},
      // POP2 refuses: IMAP4 is tried next, on its own port.
      {"the POP2 port, refused there", 1, "other", kImap4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3UserFolders folders;
    FakePop2Server::Options options;
    options.password = c.pop2Password;
    FakePop2Server pop2(options);
    // The message's Message-Id, "p2@x", identifies a POP2 session in the list check below.
    pop2.AddMessage(MakePop2Message({"Subject: by POP2", "Message-Id: <p2@x>", "", "body"}));
    CMailClientFactory factory = DefaultMailClientFactory();
    AddPop3Clients(factory);
    factory.pop2Port = pop2.Port();
    factory.pop3Port = m_dovecot->Pop3Port();
    factory.imap4Port = m_dovecot->ImapPort();
    const int ports[] = {0, factory.pop2Port, factory.pop3Port, factory.imap4Port};
    // The login succeeds on dovecot, while the fake POP2 server accepts it only when its password
    // is "s3cret".
    CAutoMailServer store("127.0.0.1", ports[c.configured], false, factory);
    ASSERT_EQ(store.Login("alice", "s3cret"), RESULT_SUCCESS);
    CMailServer* client = store.GetClient();
    EXPECT_EQ(dynamic_cast<CPop2Server*>(client) != nullptr, c.found == kPop2);
    EXPECT_EQ(dynamic_cast<CApopServer*>(client) != nullptr, c.found == kApop);
    EXPECT_EQ(dynamic_cast<CImap4Server*>(client) != nullptr, c.found == kImap4);
    ASSERT_TRUE(store.SetUserFolders(folders.Root(), folders.Cache()));
    // The IMAP4 mailbox is named "INBOX"; the POP ones use "inbox".
    ASSERT_EQ(store.OpenMailbox(c.found == kImap4 ? "INBOX" : "inbox"), RESULT_SUCCESS);
    if (c.found == kPop2) EXPECT_EQ(KeysOf(store.GetMessageList().get()), (Strings{"p2@x"}));
    store.EndLogin();
    store.Disconnect();
    pop2.Stop();
    // The POP2 server is contacted only when its port is the one configured; in the other cases it
    // sees no session.
    EXPECT_EQ(pop2.Sessions(), c.configured == 1 ? 1 : 0);
  }
}

}  // namespace
