// The POP2 login: its result codes, and user names or passwords that HELO
// cannot carry, which are refused before anything is sent.
#include <gtest/gtest.h>

#include "base/result_codes.h"
#include "mail/net/pop2_server.h"
#include "platform/socket.h"
#include "tests/mail/net/scripted_server.h"
#include "tests/support/fake_pop2_server.h"

namespace {

using Strings = std::vector<std::string>;

// Each test shortens the default socket timeout to 5000 and restores net::kDefaultTimeoutMs
// afterwards, so later tests start from the default again.
class Pop2Login : public ::testing::Test {
 protected:
  Pop2Login() { net::SetDefaultTimeout(5000); }
  ~Pop2Login() override { net::SetDefaultTimeout(net::kDefaultTimeoutMs); }
};

// A user name or password with a blank, tab or line break, or an empty one, gives E_SERVERAUTH
// with nothing sent, not even QUIT. A wrong password gives E_AUTHENTICATION after its HELO.
TEST_F(Pop2Login, ResultCodes) {
  struct Case {
    const char* user;
    std::string password;
    int expected;
    Strings sent;
  } cases[] = {
      {"alice", "secret", RESULT_SUCCESS, {"HELO alice secret", "QUIT"}},
      {"alice", "wrong", E_AUTHENTICATION, {"HELO alice wrong"}},
      // HELO splits at blanks; a line end would start another command.
      {"alice", "two words", E_SERVERAUTH, {}},
      {"al ice", "secret", E_SERVERAUTH, {}},
      {"alice", "tab\there", E_SERVERAUTH, {}},
      {"alice", "x\r\nACKD", E_SERVERAUTH, {}},
      {"alice", "x\nQUIT", E_SERVERAUTH, {}},
      {"alice", "", E_SERVERAUTH, {}},
      {"", "secret", E_SERVERAUTH, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + std::string("/") + c.password);
    FakePop2Server server({});
    // With one message on the server, GetMessageCount gives 1 only after a successful login.
    server.AddMessage("Message-Id: <a@x>\r\n\r\nbody\r\n");
    CPop2Server client("127.0.0.1", server.Port(), FALSE);
    ASSERT_EQ(client.Connect(), RESULT_SUCCESS);
    EXPECT_EQ(client.Login(c.user, c.password.c_str()), c.expected);
    EXPECT_EQ(client.IsLoggedIn(), c.expected == RESULT_SUCCESS);
    EXPECT_EQ(client.GetMessageCount(), c.expected == RESULT_SUCCESS ? 1 : 0);
    client.EndLogin();
    client.Disconnect();
    // The server is stopped before its log is read, so the log is complete.
    server.Stop();
    EXPECT_EQ(server.Commands(), c.sent);
  }
}

// A greeting starting with "-" makes Login return E_LOGIN and drop the connection without sending
// HELO or QUIT.
TEST_F(Pop2Login, AGreetingThatIsNoSuccessIsNoLogin) {
  std::string saw;
  ScriptedServer server([&](int fd) {
    SendBytes(fd, "- busy\r\n");
    // Everything the client sends until it closes, waiting up to 2000.
    saw = ReadUntilClosed(fd, 2000);
  });
  {
    CPop2Server client("127.0.0.1", server.Port(), FALSE);
    ASSERT_EQ(client.Connect(), RESULT_SUCCESS);
    EXPECT_EQ(client.Login("alice", "secret"), E_LOGIN);
    EXPECT_FALSE(client.IsConnected());
    client.Disconnect();
  }
  server.Join();
  EXPECT_EQ(saw, "") << "neither HELO nor QUIT";
}

}  // namespace
