// A module's work for a client that has left: the host tells the module the
// client is gone (the stand-in module then answers 204 instead of working on),
// both when the client hangs up and when the server is told to stop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/http_harness.h"

namespace e2e {
namespace {

// Far longer than any wait below: a module that is never told ends only then.
const char kLongWork[] = "/bin/qnpull?untilgone=120000";
const char kStarted[] = "echo module qnpull works until the client goes";

class ClientGoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start(m_install.Path(), EchoModuleDir())) << m_server.Log();
  }
  void TearDown() override {
    if (m_socket >= 0) close(m_socket);
  }

  // Sends the request and leaves the connection open.
  bool Send(const std::string& target) {
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_server.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket < 0 || connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      return false;
    }
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
    return write(m_socket, request.data(), request.size()) == ssize_t(request.size());
  }

  // Waits (at most 30 s, a fraction of the module's own end) for text in the log.
  bool LogShows(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_server.Log().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  InstallCopy m_install;
  QnHttpd m_server;
  int m_socket = -1;
};

TEST_F(ClientGoneTest, HangingUpEndsTheModulesWorkAndItIsLogged) {
  ASSERT_TRUE(Send(kLongWork));
  ASSERT_TRUE(LogShows(kStarted)) << m_server.Log();
  close(m_socket);
  m_socket = -1;
  EXPECT_TRUE(LogShows(" GET /bin/qnpull untilgone - 204 ")) << m_server.Log();
  // A client that stays is not taken for gone, and the server goes on serving.
  HttpReply stayed = Get(m_server.Port(), "/bin/qnpull?untilgone=300");
  EXPECT_EQ(200, stayed.status);
  EXPECT_EQ("stayed", stayed.body);
  EXPECT_EQ(0, m_server.Stop());
}

TEST_F(ClientGoneTest, StoppingTheServerDoesNotWaitForTheWork) {
  ASSERT_TRUE(Send(kLongWork));
  ASSERT_TRUE(LogShows(kStarted)) << m_server.Log();
  // Stop gives up (and kills) after 20 s, long before the module would end.
  EXPECT_EQ(0, m_server.Stop());
  EXPECT_NE(std::string::npos, m_server.Log().find(" GET /bin/qnpull untilgone - 204 "))
      << m_server.Log();
}

}  // namespace
}  // namespace e2e
