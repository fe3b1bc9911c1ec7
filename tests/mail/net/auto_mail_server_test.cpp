/*
 * Tests CAutoMailServer, a proxy store that builds clients of four protocols through a
 * CMailClientFactory, one at a time, and keeps the first whose login succeeds. It then hands
 * operations and settings to that client. A fake client writes each construction, quit and
 * deletion into a log shared with the test, so the order of attempts can be compared whole.
 * FakeFactory makes one fake per protocol, and each fake accepts the login only if its protocol's
 * name is in a given list. The last test runs CreatePop3Server against two scripted sockets to
 * show that a refused client sends QUIT before the next protocol is tried.
 */
#include "mail/net/auto_mail_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "tests/mail/net/scripted_server.h"
#include "tests/support/temp_folder.h"

namespace {

// Entries are "name:port", "name:quit" and "name:deleted" in the order they happen, so comparing
// whole vectors checks the order as well as the content.
typedef std::vector<std::string> Log;

// A client of one protocol that logs what the proxy does with it and logs in
// when its protocol is among the accepted ones.
class CFakeClient : public CMailServer {
 public:
  CFakeClient(const std::string& name, int port, bool accept, Log& log)
      : CMailServer("127.0.0.1"), m_name(name), m_accept(accept), m_log(log) {
    // Logging the port shows which port the proxy chose for each protocol: given 109, pop2 logs
    // 109 but apop still logs 110.
    m_log.push_back(m_name + ":" + std::to_string(port));
  }
  ~CFakeClient() override { m_log.push_back(m_name + ":deleted"); }
  // Connect does nothing and succeeds, so only Login decides whether the proxy keeps this client.
  int Connect() override { return RESULT_SUCCESS; }
  int Login(const char* user, const char* password) override {
    // The connected state is set before the check, so a refused client is connected too when the
    // proxy quits it.
    SetConnected(true);
    if (!m_accept || std::string(password) != "secret") return E_LOGIN;
    SetLoggedIn(true);
    return RESULT_SUCCESS;
  }
  // Logging before delegating puts each refused client's quit ahead of its deletion in the
  // expected logs.
  BOOL Quit() override {
    m_log.push_back(m_name + ":quit");
    return CMailServer::Quit();
  }
  std::unique_ptr<CMessageList> GetMessageList() override {
    auto list = std::make_unique<CMessageList>();
    // The protocol name, cache mode and cache parameter go into the list text, so a test can read
    // back which client answered and which settings reached it, e.g. "apop:1:p".
    list->SetListText(
        (m_name + ":" + std::to_string(GetCacheMode()) + ":" + GetCacheParam().str()).c_str());
    return list;
  }
  // A fixed value, so a 7 from the proxy shows that the call was handed to the client.
  int CountNewMessages() override { return 7; }

 private:
  std::string m_name;
  bool m_accept;
  // A reference to the test's vector, which must outlive every client because the destructor still
  // writes to it.
  Log& m_log;
};

// The accepted names are copied into the lambda, while log is captured by reference so that every
// client writes into the caller's vector. The host argument is ignored, and the imap4 creator
// takes no bool.
CMailClientFactory FakeFactory(const std::vector<std::string>& accepted, Log& log) {
  auto accepts = [accepted](const std::string& name) {
    for (const std::string& a : accepted) {
      if (a == name) return true;
    }
    return false;
  };
  CMailClientFactory factory;
  factory.pop2 = [&log, accepts](const char*, int port, bool) {
    return std::make_unique<CFakeClient>("pop2", port, accepts("pop2"), log);
  };
  factory.apop = [&log, accepts](const char*, int port, bool) {
    return std::make_unique<CFakeClient>("apop", port, accepts("apop"), log);
  };
  factory.pop3 = [&log, accepts](const char*, int port, bool) {
    return std::make_unique<CFakeClient>("pop3", port, accepts("pop3"), log);
  };
  factory.imap4 = [&log, accepts](const char*, int port) {
    return std::make_unique<CFakeClient>("imap4", port, accepts("imap4"), log);
  };
  return factory;
}

// The cases give this order: port 0 tries imap4 on 143, apop and pop3 on 110, then pop2 on 109. A
// protocol's own port puts that protocol first (apop, then pop3, for 110), and the rest follow in
// the default order on their own ports. Any other port is used for all four. Trying stops at the
// first acceptance, so with 110 and {"pop3", "imap4"} imap4 is never built.
TEST(AutoMailServerTest, TriesTheProtocolsInTheOrderThePortSuggests) {
  struct Case {
    int port;
    std::vector<std::string> accepted;
    Log attempts;  // built, then (after a refused login) quit and deleted
  } cases[] = {
      {0,
       {},
       {"imap4:143", "imap4:quit", "imap4:deleted", "apop:110", "apop:quit", "apop:deleted",
        "pop3:110", "pop3:quit", "pop3:deleted", "pop2:109", "pop2:quit", "pop2:deleted"}},
      {110, {"pop3", "imap4"}, {"apop:110", "apop:quit", "apop:deleted", "pop3:110"}},
      // Another protocol's port is never where a fall-back goes.
      {109,
       {"pop3"},
       {"pop2:109", "pop2:quit", "pop2:deleted", "imap4:143", "imap4:quit", "imap4:deleted",
        "apop:110", "apop:quit", "apop:deleted", "pop3:110"}},
      {110,
       {"pop2"},
       {"apop:110", "apop:quit", "apop:deleted", "pop3:110", "pop3:quit", "pop3:deleted",
        "imap4:143", "imap4:quit", "imap4:deleted", "pop2:109"}},
      {143,
       {"pop2"},
       {"imap4:143", "imap4:quit", "imap4:deleted", "apop:110", "apop:quit", "apop:deleted",
        "pop3:110", "pop3:quit", "pop3:deleted", "pop2:109"}},
      {143, {"imap4", "pop3"}, {"imap4:143"}},
      // A port of no protocol of its own serves every one.
      {8000,
       {"pop2"},
       {"imap4:8000", "imap4:quit", "imap4:deleted", "apop:8000", "apop:quit", "apop:deleted",
        "pop3:8000", "pop3:quit", "pop3:deleted", "pop2:8000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    Log log;
    // The log is declared before the store, so it is destroyed after it and the clients can still
    // log their deletion.
    CAutoMailServer store("127.0.0.1", c.port, FALSE, FakeFactory(c.accepted, log));
    EXPECT_EQ(store.Connect(), RESULT_SUCCESS);
    EXPECT_EQ(store.Login("taro", "secret"), c.accepted.empty() ? E_LOGIN : RESULT_SUCCESS);
    EXPECT_EQ(log, c.attempts);
    // A client is left only after a successful login; on refusal by all four, each was deleted, as
    // the log shows.
    EXPECT_EQ(store.GetClient() != nullptr, !c.accepted.empty());
  }
}

// With nothing accepted the store holds no client, and each call returns its failure value;
// Disconnect reports E_SERVERTYPE, while the opens report E_LOGIN.
TEST(AutoMailServerTest, WithoutAClientEveryOperationFailsQuietly) {
  Log log;
  CAutoMailServer store("127.0.0.1", 0, FALSE, FakeFactory({}, log));
  EXPECT_EQ(store.Login("taro", "wrong"), E_LOGIN);
  EXPECT_EQ(store.OpenMailbox("inbox"), E_LOGIN);
  EXPECT_EQ(store.OpenDefaultMailbox(), E_LOGIN);
  EXPECT_EQ(store.Disconnect(), E_SERVERTYPE);
  EXPECT_FALSE(store.GetMailboxTree());
  EXPECT_FALSE(store.GetMessageList());
  EXPECT_FALSE(store.GetMessage("1", ""));
  EXPECT_FALSE(store.MakeMailbox("a"));
  EXPECT_FALSE(store.DeleteMessage("1", ""));
  EXPECT_FALSE(store.CopyMessage("1", "", "a", TRUE));
  EXPECT_EQ(store.CountNewMessages(), 0);
  EXPECT_FALSE(store.EndLogin());
  EXPECT_FALSE(store.Quit());
}

TEST(AutoMailServerTest, HandsEveryOperationAndTheSettingsToTheClient) {
  TempFolder tmp;
  Log log;
  {
    // Only apop accepts, so imap4 is built, quit and deleted first, as the final log shows.
    CAutoMailServer store("127.0.0.1", 0, TRUE, FakeFactory({"apop"}, log));
    // The factory sets these before any client exists.
    store.SetCacheMode(1);
    store.SetCacheParam("p");
    // The cache mode and parameter set before Login reach the client built during it, as the list
    // text "apop:1:p" proves.
    ASSERT_EQ(store.Login("taro", "secret"), RESULT_SUCCESS);
    EXPECT_EQ(store.GetMessageList()->GetListText(), "apop:1:p");
    EXPECT_EQ(store.CountNewMessages(), 7);
    const CFolderLocation root(tmp.path().c_str(), "../users/taro");
    const CFolderLocation cache(tmp.Join("cache").c_str(), "../users/taro/cache");
    // The proxy passes the same folder locations to its client, so the cache files written through
    // either one are found by the other.
    ASSERT_TRUE(store.SetUserFolders(root, cache));
    // Both stores know the same folders, so work on the proxy's own finds them.
    EXPECT_EQ(store.GetFolders().storeRoot.GetPath(),
              store.GetClient()->GetFolders().storeRoot.GetPath());
    EXPECT_EQ(store.GetServerCache().GetFolders().storeRoot.GetPath(),
              store.GetClient()->GetServerCache().GetFolders().storeRoot.GetPath());
    ASSERT_EQ(store.OpenMailbox("inbox"), RESULT_SUCCESS);
    EXPECT_EQ(store.GetClient()->GetCurrentMailboxName(), "inbox");
    EXPECT_TRUE(store.EndLogin());
    EXPECT_EQ(store.Disconnect(), RESULT_SUCCESS);
  }
  // The apop quit and deletion are logged once the scope holding the store has closed, after
  // Disconnect and the store's destruction.
  EXPECT_EQ(log, (Log{"imap4:143", "imap4:quit", "imap4:deleted", "apop:110", "apop:quit",
                      "apop:deleted"}))
      << "the client goes with the store";
}

// A client that reads its greeting from a real, scripted server.
class CGreetingClient : public CMailServer {
 public:
  CGreetingClient(const char* host, int port) : CMailServer("pop3", 110, host, port) {}
  // The greeting's '+' is read first, then USER must get a '+'; the password is never sent, so the
  // scripted servers see only USER and QUIT.
  int Login(const char* user, const char*) override {
    if (!ExpectReplyChar('+')) return E_LOGIN;
    SetConnected(true);
    if (!SendCommand("USER %s", user) || !ExpectReplyChar('+')) return E_LOGIN;
    SetLoggedIn(true);
    return RESULT_SUCCESS;
  }
  BOOL Quit() override {
    // Connected is set only after a good greeting, so QUIT goes out only to a server that greeted.
    if (IsConnected()) SendCommand("QUIT");
    return CMailServer::Quit();
  }
};

TEST(AutoMailServerTest, CreatePop3ServerKeepsTheFirstClientThatLogsIn) {
  std::string firstSaw, secondSaw;
  // The apop creator points at this server, which greets and then refuses USER; the pop3 one
  // points at the accepting server, and each records what it received until the client closes.
  ScriptedServer refusing([&](int fd) {
    SendBytes(fd, "+OK hello\r\n");
    usleep(20 * 1000);
    SendBytes(fd, "-ERR no\r\n");
    firstSaw = ReadUntilClosed(fd, 2000);
  });
  ScriptedServer accepting([&](int fd) {
    SendBytes(fd, "+OK hello\r\n");
    usleep(20 * 1000);
    SendBytes(fd, "+OK yes\r\n");
    secondSaw = ReadUntilClosed(fd, 2000);
  });
  CMailClientFactory factory;
  factory.apop = [&](const char* host, int, bool) {
    return std::make_unique<CGreetingClient>(host, refusing.Port());
  };
  factory.pop3 = [&](const char* host, int, bool) {
    return std::make_unique<CGreetingClient>(host, accepting.Port());
  };
  {
    // The factory sets only the apop and pop3 creators, and apop is tried first at port 110.
    auto client = CreatePop3Server("127.0.0.1", 110, "taro", "secret", FALSE, factory);
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->IsLoggedIn());
    client->Disconnect();
  }
  // Joined before the checks, so firstSaw and secondSaw are read only after the server callbacks
  // have written them.
  refusing.Join();
  accepting.Join();
  // The refused apop client still sent QUIT, so its session ended before pop3 was tried.
  EXPECT_EQ(firstSaw, "USER taro\r\nQUIT\r\n") << "the refused client quit";
  EXPECT_EQ(secondSaw, "USER taro\r\nQUIT\r\n");
}

}  // namespace
