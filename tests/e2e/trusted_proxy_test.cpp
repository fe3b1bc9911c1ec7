// qnhttpd behind a reverse proxy: the client address a trusted proxy
// forwards becomes REMOTE_ADDR, the access log's client and the unit of the
// per-address limit; anyone else's forwarding headers count for nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_descriptor.h"
#include "tests/e2e/http_harness.h"

namespace e2e {
namespace {

struct ForwardCase {
  const char* source;   // the peer's address, "" for 127.0.0.1
  const char* headers;  // extra header lines
  const char* client;   // REMOTE_ADDR the module sees
};

std::string RemoteAddr(uint16_t port, const ForwardCase& c) {
  const HttpReply r = SendRawFrom(c.source, port,
                                  "GET /bin/qnentry?echo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                  "Connection: close\r\n" +
                                      std::string(c.headers) + "\r\n");
  const size_t at = r.body.find("REMOTE_ADDR=");
  if (at == std::string::npos) return "(no answer)";
  const std::string addr = r.body.substr(at + 12, r.body.find('\n', at) - at - 12);
  // REMOTE_HOST follows it: no name lookup is configured.
  if (r.body.find("REMOTE_HOST=" + addr + "\n") == std::string::npos) return "(host differs)";
  return addr;
}

TEST(TrustedProxyTest, OnlyATrustedProxyNamesTheClient) {
  InstallCopy install;
  QnHttpd server;
  ASSERT_TRUE(
      server.Start(install.Path(), EchoModuleDir(), {"--trusted-proxy", "127.0.0.1, 127.0.0.3"}))
      << server.Log();
  const ForwardCase cases[] = {
      {"", "X-Forwarded-For: 203.0.113.7\r\n", "203.0.113.7"},
      // Entries left of the last proxy's were written by the client.
      {"", "X-Forwarded-For: 198.51.100.1, 203.0.113.7\r\n", "203.0.113.7"},
      {"", "X-Forwarded-For: 198.51.100.1\r\nX-Forwarded-For: 203.0.113.7\r\n", "203.0.113.7"},
      // A chain of trusted proxies is stepped over.
      {"", "X-Forwarded-For: 203.0.113.7,127.0.0.3\r\n", "203.0.113.7"},
      {"127.0.0.3", "X-Forwarded-For: 203.0.113.7\r\n", "203.0.113.7"},
      {"", "X-Real-IP: 203.0.113.9\r\n", "203.0.113.9"},
      {"", "X-Forwarded-For: unknown\r\nX-Real-IP: 203.0.113.9\r\n", "203.0.113.9"},
      // An IPv6 client is the client too: its own X-Real-IP proves nothing.
      {"", "X-Forwarded-For: 2001:db8::1\r\n", "2001:db8::1"},
      {"", "X-Forwarded-For: 2001:db8::1\r\nX-Real-IP: 203.0.113.9\r\n", "2001:db8::1"},
      {"", "X-Forwarded-For: 198.51.100.1, 2001:DB8:0::1\r\n", "2001:db8::1"},
      {"", "X-Forwarded-For: ::ffff:203.0.113.7\r\n", "203.0.113.7"},
      {"", "X-Real-IP: 2001:db8::2\r\n", "2001:db8::2"},
      {"", "X-Forwarded-For: 127.0.0.3\r\n", "127.0.0.1"},
      {"", "", "127.0.0.1"},
      // Not a trusted proxy: its headers are ignored.
      {"127.0.0.2", "X-Forwarded-For: 203.0.113.7\r\nX-Real-IP: 203.0.113.9\r\n", "127.0.0.2"},
      {"127.0.0.2", "X-Forwarded-For: 2001:db8::1\r\nX-Real-IP: 2001:db8::2\r\n", "127.0.0.2"},
  };
  for (const ForwardCase& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.headers);
    EXPECT_EQ(c.client, RemoteAddr(server.Port(), c));
  }
  server.Stop();
  EXPECT_NE(std::string::npos, server.Log().find(" 203.0.113.7 GET /bin/qnentry echo - 200 "))
      << server.Log();

  QnHttpd untrusting;
  ASSERT_TRUE(untrusting.Start(install.Path(), EchoModuleDir())) << untrusting.Log();
  EXPECT_EQ("127.0.0.1", RemoteAddr(untrusting.Port(), cases[0]));
  EXPECT_EQ("127.0.0.1", RemoteAddr(untrusting.Port(), cases[5]));
}

TEST(TrustedProxyTest, BadProxyListsAreRefused) {
  InstallCopy install;
  for (const char* list : {"", "localhost", "127.0.0.1,", "127.0.0.1;127.0.0.2", "::1"}) {
    SCOPED_TRACE(list);
    QnHttpd server;
    EXPECT_FALSE(server.Start(install.Path(), EchoModuleDir(), {"--trusted-proxy", list}));
    EXPECT_EQ(2, server.Stop());
  }
}

// Behind the proxy every request comes from its address: the limit holds
// per forwarded client instead, answered with 503; direct peers are still
// limited per connection.
TEST(TrustedProxyTest, PerAddressLimitCountsForwardedClients) {
  InstallCopy install;
  QnHttpd server;
  ASSERT_TRUE(server.Start(install.Path(), EchoModuleDir(),
                           {"--trusted-proxy", "127.0.0.1", "--max-per-address", "2"}))
      << server.Log();
  const uint16_t port = server.Port();
  auto from = [port](const std::string& client, const std::string& query) {
    return Get(port, "/bin/qnpull?" + query, "X-Forwarded-For: " + client + "\r\n");
  };
  std::atomic<int> slept{0};
  std::vector<std::thread> holders;
  for (int i = 0; i < 2; ++i) {
    holders.emplace_back([&] { slept += from("203.0.113.7", "sleep=4000").status == 200; });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const HttpReply third = from("203.0.113.7", "echo");
  const HttpReply other = from("203.0.113.8", "echo");
  // Two idle connections of a direct peer fill its share.
  FileDescriptor idle1(OpenConnection(port, "127.0.0.2"));
  FileDescriptor idle2(OpenConnection(port, "127.0.0.2"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const HttpReply direct = SendRawFrom("127.0.0.2", port,
                                       "GET /bin/qnpull?echo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                       "Connection: close\r\n\r\n");
  for (auto& t : holders) t.join();
  EXPECT_EQ(2, slept.load());
  EXPECT_EQ(503, third.status);
  EXPECT_EQ(std::string::npos, third.body.find("name=")) << third.body;
  EXPECT_EQ(200, other.status);
  EXPECT_EQ(0, direct.status);
  // The count falls back once the requests are over.
  EXPECT_EQ(200, from("203.0.113.7", "echo").status);
}

}  // namespace
}  // namespace e2e
