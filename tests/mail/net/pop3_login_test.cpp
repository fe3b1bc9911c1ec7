// Logins of the POP3 clients against a scripted server: USER/PASS, APOP
// (with the example of RFC 1939) and RPOP from a reserved port.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/md5.h"
#include "mail/net/apop_digest.h"
#include "mail/net/apop_server.h"
#include "mail/net/rpop_server.h"
#include "tests/mail/net/pop3_test_support.h"
#include "tests/support/fake_pop3_server.h"
#include "tests/support/reserved_ports_lock.h"

namespace {

// One scenario: the greeting the fake server sends, the credentials, the result Login must return
// and the commands the server must have received.
struct LoginCase {
  const char* name;
  const char* greeting;
  const char* user;
  const char* password;
  int expected;
  std::vector<std::string> commands;  // what the server received, QUIT aside
};

// Drops a single trailing QUIT, so cases need not list it.
std::vector<std::string> WithoutQuit(std::vector<std::string> commands) {
  if (!commands.empty() && commands.back() == "QUIT") commands.pop_back();
  return commands;
}

// Runs one login and hands back what the server saw once the session ended.
template <class Client>
std::vector<std::string> RunLogin(FakePop3Server& server, std::unique_ptr<Client> client,
                                  const char* user, const char* password, int expected) {
  // Its folders go unused here; it lives for the whole login and puts the default time-out back
  // when the function returns.
  Pop3UserFolders folders;  // short time-outs
  // Connect must succeed even after a "-ERR" greeting; the refusal shows up as E_LOGIN from Login.
  EXPECT_EQ(client->Connect(), RESULT_SUCCESS);
  EXPECT_EQ(client->Login(user, password), expected);
  EndSession(*client);
  // The client is destroyed and the server stopped before reading Commands, so the session is over
  // and everything it received is recorded.
  client.reset();
  server.Stop();
  return WithoutQuit(server.Commands());
}

TEST(Pop3Login, UserAndPass) {
  const LoginCase cases[] = {
      {"accepted", "+OK ready", "alice", "secret", RESULT_SUCCESS, {"USER alice", "PASS secret"}},
      {"greeting refused", "-ERR busy", "alice", "secret", E_LOGIN, {}},
      {"user refused", "+OK ready", "bob", "secret", E_AUTHENTICATION, {"USER bob"}},
      {"password refused", "+OK", "alice", "wrong", E_AUTHENTICATION, {"USER alice", "PASS wrong"}},
      // A line break would smuggle a second command: nothing at all is sent.
      {"CR LF in user", "+OK", "alice\r\nDELE 1", "secret", E_AUTHENTICATION, {}},
      {"LF in password", "+OK", "alice", "secret\nDELE 1", E_AUTHENTICATION, {}},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePop3Server::Options options;
    options.greeting = c.greeting;
    FakePop3Server server(options);
    // A fresh server for each case, so its command record holds that case alone.
    auto client = std::make_unique<CPop3Server>("127.0.0.1", server.Port(), FALSE);
    EXPECT_EQ(RunLogin(server, std::move(client), c.user, c.password, c.expected), c.commands);
  }
}

// The first '<' through the next '>' is taken, brackets included; no stamp, no closing '>', or a
// '>' only before the '<' gives false.
TEST(Pop3Login, TimestampIsTakenWithItsBracketsOnly) {
  const struct {
    const char* greeting;
    bool found;
    const char* timestamp;
  } cases[] = {
      {"+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>", true,
       "<1896.697170952@dbc.mtview.ca.us>"},
      {"+OK hello <a@b> and <c@d> more", true, "<a@b>"},
      {"+OK no stamp", false, ""},
      {"+OK open <but never closed", false, ""},
      {"+OK backwards > then <", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.greeting);
    CString timestamp;
    EXPECT_EQ(bool(GetTimestamp(c.greeting, timestamp)), c.found);
    // Compared even on failure, so the timestamp must stay empty then.
    EXPECT_EQ(timestamp.str(), c.timestamp);
  }
}

// The server accepts only APOP from mrose with this digest; the single expected command shows that
// neither USER nor PASS went out.
TEST(Pop3Login, ApopSendsTheDigestOfRfc1939) {
  FakePop3Server::Options options;
  options.greeting = "+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>";
  options.user = "mrose";
  options.apopDigest = "c4c9334bac560ecc979e58001b3e22fb";
  FakePop3Server server(options);
  auto client = std::make_unique<CApopServer>("127.0.0.1", server.Port(), FALSE);
  EXPECT_EQ(RunLogin(server, std::move(client), "mrose", "tanstaaf", RESULT_SUCCESS),
            std::vector<std::string>{"APOP mrose c4c9334bac560ecc979e58001b3e22fb"});
}

// The secret is digested whole whatever its length, never cut.
TEST(Pop3Login, ApopDigestCoversALongSecret) {
  // 300 bytes, longer than the 245-byte prefix checked below.
  const std::string secret(300, 'k');
  const std::string stamp = "<7.1@host>";
  char expected[33];
  const std::string joined = stamp + secret;
  // The 33-byte buffer holds the 32 hex digits and a terminating zero; the digest covers the
  // timestamp followed by the secret.
  Md5Hex(expected, joined.data(), joined.size());
  EXPECT_STREQ(MakeApopDigest(stamp.c_str(), secret.c_str()), expected);
  // The digest of the first 245 bytes must differ, so cutting the secret would be caught.
  EXPECT_STRNE(MakeApopDigest(stamp.c_str(), secret.substr(0, 245).c_str()), expected);

  FakePop3Server::Options options;
  // Text surrounds the timestamp; the login succeeds only if the client digests the bracketed part
  // alone.
  options.greeting = "+OK text before " + stamp + " and after";
  options.apopDigest = expected;
  FakePop3Server server(options);
  auto client = std::make_unique<CApopServer>("127.0.0.1", server.Port(), FALSE);
  // The result is checked inside RunLogin; the commands are not compared.
  RunLogin(server, std::move(client), "alice", secret.c_str(), RESULT_SUCCESS);
}

TEST(Pop3Login, ApopFailures) {
  // Digest of "wrong" under the same timestamp the greetings carry, as the refused case sends it.
  const std::string wrongDigest = MakeApopDigest("<1@x>", "wrong").str();
  const LoginCase cases[] = {
      {"no timestamp", "+OK ready", "alice", "secret", E_SERVERTYPE, {}},
      {"greeting refused", "-ERR <1@x>", "alice", "secret", E_LOGIN, {}},
      {"digest refused",
       "+OK <1@x>",
       "alice",
       "wrong",
       E_AUTHENTICATION,
       {"APOP alice " + wrongDigest}},
      {"CR in user", "+OK <1@x>", "al\rice", "secret", E_AUTHENTICATION, {}},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePop3Server::Options options;
    options.greeting = c.greeting;
    // Every server expects the digest of "secret" under <1@x>, so only the "wrong" password is
    // refused by digest.
    options.apopDigest = MakeApopDigest("<1@x>", "secret").str();
    FakePop3Server server(options);
    auto client = std::make_unique<CApopServer>("127.0.0.1", server.Port(), FALSE);
    EXPECT_EQ(RunLogin(server, std::move(client), c.user, c.password, c.expected), c.commands);
  }
}

// Whether this process may bind a port below 1024 (root or the capability).
bool CanBindReservedPort() {
  // Tries ports 1023 down to 600 and stops at the first bind that succeeds; the address is zeroed,
  // so any local address is used, and closing the socket frees the port again.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  bool ok = false;
  for (int port = 1023; port >= 600 && !ok; --port) {
    a.sin_port = htons(uint16_t(port));
    ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  close(fd);
  return ok;
}

TEST(Pop3Login, RpopIsRefusedUnlessAllowed) {
  FakePop3Server::Options options;
  options.rpop = true;
  FakePop3Server server(options);
  Pop3UserFolders folders;
  // Built without the fourth TRUE argument given below.
  CRpopServer client("127.0.0.1", server.Port(), FALSE);  // not allowed
  // Both calls refuse before any socket is opened, so the server counts no session.
  EXPECT_EQ(client.Connect(), E_SERVERAUTH);
  EXPECT_EQ(client.Login("alice", ""), E_SERVERAUTH);
  client.Disconnect();
  server.Stop();
  EXPECT_EQ(server.Sessions(), 0);  // not even a connection was made
}

TEST(Pop3Login, RpopComesFromAReservedPortAndSendsNoPassword) {
  const LoginCase cases[] = {
      {"trusted", "+OK", "alice", "secret", RESULT_SUCCESS, {"USER alice", "RPOP alice"}},
      {"unknown user", "+OK", "bob", "", E_AUTHENTICATION, {"USER bob"}},
      {"greeting refused", "-ERR", "alice", "", E_LOGIN, {}},
  };
  // Held for the whole test, across the probe and every case.
  ReservedPortsLock turn;
  // Probed once; without that right each case only checks that Connect fails.
  const bool reserved = CanBindReservedPort();
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePop3Server::Options options;
    options.greeting = c.greeting;
    options.rpop = true;
    FakePop3Server server(options);
    Pop3UserFolders folders;
    // The fourth argument TRUE is what lets RPOP run, unlike the refused test above.
    auto client = std::make_unique<CRpopServer>("127.0.0.1", server.Port(), FALSE, TRUE);
    if (!reserved) {
      // Without the right to bind such a port there is no connection.
      EXPECT_EQ(client->Connect(), E_SOCKETCONNECT);
      continue;
    }
    // In the trusted case a password is given, yet only USER and RPOP are sent.
    EXPECT_EQ(RunLogin(server, std::move(client), c.user, c.password, c.expected), c.commands);
    // The client's source port must be reserved, from 513 through 1023.
    EXPECT_GE(server.LastPeerPort(), 513);
    EXPECT_LE(server.LastPeerPort(), 1023);
  }
}

}  // namespace
