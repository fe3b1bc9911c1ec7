/*
 * Tests the socket helpers against a loopback listener. SendLine and SendLineText send one
 * CRLF-terminated line and refuse text that already contains CR, LF or NUL. ConnectSocket can bind
 * a reserved local port, searching downward from 1023. The rest covers service port lookup, dotted
 * address checks, host lookups that leave their output alone on failure, and the local host text.
 * Tests that bind reserved ports need root and take ReservedPortsLock so that they do not run at
 * the same time.
 */
#include "base/socket_utils.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "tests/support/loopback_listener.h"
#include "tests/support/reserved_ports_lock.h"

namespace {

// Connects a fresh socket to the listener; INVALID_SOCKET when that fails.
SOCKET ConnectTo(const LoopbackListener& listener, bool reserved = false) {
  SOCKET s = OpenSocket();
  if (s == INVALID_SOCKET) return s;
  // The port is passed in network byte order, as the other callers do.
  if (!ConnectSocket(s, "127.0.0.1", htons(listener.Port()), reserved)) {
    // Closed on failure so that a failed attempt leaks no socket.
    CloseSocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// Holds a local port on the any-address, as another program would.
int HoldPort(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  // The socket is bound without listening, which is enough to keep the code under test from
  // binding the same port.
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  int err = errno;
  close(fd);
  // Other failures, such as lacking permission for a low port, return -1, and callers skip the
  // test.
  return err == EADDRINUSE ? -2 : -1;  // -2: someone else holds it already
}

}  // namespace

TEST(SocketUtilsTest, LinesArriveWholeWithCrLf) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.IsListening());
  // A 4096-byte receive buffer against a 100 KiB line forces many partial sends, and the 'Z' in
  // the middle shows whether the data arrived in order.
  listener.LimitReceiveBuffer(4096);
  std::promise<void> closed;
  auto arrived = std::async(std::launch::async, [&] {
    int fd = listener.Accept();
    // Read only once the sender has closed or is stuck on full buffers: bytes
    // still queued on its side are lost if its close resets the connection.
    closed.get_future().wait_for(std::chrono::milliseconds(300));
    std::string got = ReadUntilClosed(fd);
    close(fd);
    return got;
  });
  SOCKET s = ConnectTo(listener);
  ASSERT_NE(s, INVALID_SOCKET);
  std::string big(100 * 1024, 'a');
  big[50000] = 'Z';
  // "%s" and "%d" are filled printf-style before the CRLF is added.
  EXPECT_TRUE(SendLine(s, "APPEND %s {%d}", big.c_str(), 42));
  EXPECT_TRUE(SendLineText(s, CString("QUIT")));
  CloseSocket(s);
  closed.set_value();
  EXPECT_EQ(arrived.get(), "APPEND " + big + " {42}\r\nQUIT\r\n");
}

TEST(SocketUtilsTest, LineBreaksInsideALineAreRefusedUnsent) {
  LoopbackListener listener;
  auto arrived = std::async(std::launch::async, [&] {
    int fd = listener.Accept();
    std::string got = ReadUntilClosed(fd);
    close(fd);
    return got;
  });
  SOCKET s = ConnectTo(listener);
  ASSERT_NE(s, INVALID_SOCKET);
  // A CRLF in an argument, a bare LF, a NUL from %c and a trailing CR in whole text are each
  // refused before anything is sent, so only the NOOP arrives.
  EXPECT_FALSE(SendLine(s, "RETR %s", "1\r\nDELE 1"));
  EXPECT_FALSE(SendLine(s, "USER %s", "a\nb"));
  EXPECT_FALSE(SendLine(s, "USER %c", 0));
  EXPECT_FALSE(SendLineText(s, CString("NOOP\r")));
  EXPECT_TRUE(SendLine(s, "NOOP"));
  CloseSocket(s);
  EXPECT_EQ(arrived.get(), "NOOP\r\n");
}

TEST(SocketUtilsTest, ConnectFailures) {
  uint16_t closedPort;
  {
    // The listener is gone once this block ends, so its port refuses connections and the refusal
    // must come back quickly.
    LoopbackListener gone;
    closedPort = gone.Port();
  }
  SOCKET s = OpenSocket();
  ASSERT_NE(s, INVALID_SOCKET);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ConnectSocket(s, "127.0.0.1", htons(closedPort), FALSE));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  CloseSocket(s);

  s = OpenSocket();
  // An empty host, a null host and an invalid socket fail without connecting.
  EXPECT_FALSE(ConnectSocket(s, "", htons(closedPort), FALSE));
  EXPECT_FALSE(ConnectSocket(s, nullptr, htons(closedPort), FALSE));
  CloseSocket(s);
  EXPECT_FALSE(ConnectSocket(INVALID_SOCKET, "127.0.0.1", htons(closedPort), FALSE));
  EXPECT_FALSE(SendLine(INVALID_SOCKET, "NOOP"));
}

TEST(SocketUtilsTest, ReservedPortIsTheHighestFreeOne) {
  if (geteuid() != 0) GTEST_SKIP() << "binding ports below 1024 needs root";
  ReservedPortsLock turn;
  // -2 (already busy) still leaves 1023 unavailable, so the test goes on.
  int held = HoldPort(1023);
  if (held == -1) GTEST_SKIP() << "port 1023 cannot be bound here";
  LoopbackListener listener;
  SOCKET s = ConnectTo(listener, true);
  ASSERT_NE(s, INVALID_SOCKET);
  int server = listener.Accept();
  ASSERT_GE(server, 0);
  // The busy 1023 is skipped for the next free port below it (usually 1022;
  // a connection of an earlier test may still hold that one).
  EXPECT_LT(PeerPort(server), 1023);
  // 513 is the lowest port the search is expected to reach.
  EXPECT_GE(PeerPort(server), 513);
  // The server closes first, so no closed connection lingers on port 1022.
  close(server);
  CloseSocket(s);
  if (held >= 0) close(held);
}

TEST(SocketUtilsTest, NoConnectionWhenEveryReservedPortIsBusy) {
  if (geteuid() != 0) GTEST_SKIP() << "binding ports below 1024 needs root";
  ReservedPortsLock turn;
  std::vector<int> held;
  // Every port from 513 to 1023 is taken, either by this test or by whoever already held it.
  for (int port = 513; port <= 1023; ++port) {
    int fd = HoldPort(uint16_t(port));
    if (fd == -1) {
      for (int h : held) close(h);
      GTEST_SKIP() << "port " << port << " cannot be bound here";
    }
    if (fd >= 0) held.push_back(fd);
  }
  LoopbackListener listener;
  SOCKET s = OpenSocket();
  EXPECT_FALSE(ConnectSocket(s, "127.0.0.1", htons(listener.Port()), TRUE));
  // The failed connect must not have reached the listener: nothing is accepted within 200 ms.
  EXPECT_EQ(listener.Accept(200), -1);
  CloseSocket(s);
  for (int h : held) close(h);
}

// An explicit port between 1 and 65535 wins. Otherwise the services table is used, then the
// default. An explicit port of 0, -1 or 70000 counts as not set. Results are in network order,
// hence ntohs.
TEST(SocketUtilsTest, ServicePorts) {
  struct Case {
    const char* service;
    int defaultPort, explicitPort, expected;
  } cases[] = {
      {"smtp", 25, 2525, 2525},  // explicit wins
      {"smtp", 9999, 0, 25},     // from the services table
      {"pop3", 9999, 0, 110},
      {"no-such-service", 143, 0, 143},  // unknown: the default
      {"", 109, 0, 109},
      {"smtp", 25, 70000, 25},  // not a port number: as if not set
      {"no-such-service", 143, -1, 143},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ntohs(GetServicePort(c.service, "tcp", c.defaultPort, c.explicitPort)), c.expected)
        << c.service << " " << c.explicitPort;
  }
  EXPECT_EQ(ntohs(GetServicePort(nullptr, "tcp", 143, 0)), 143);
}

TEST(SocketUtilsTest, DottedAddresses) {
  struct Case {
    const char* text;
    BOOL dotted;
  } cases[] = {
      {"192.0.2.7", TRUE},        {"0.0.0.0", TRUE},  {"", FALSE},
      {"mail.example.jp", FALSE}, {"192.0.2", FALSE}, {"192.0.2.300", FALSE},
      {"192.0.2.7 ", FALSE},      {"::1", FALSE},     {"1.2.3.4.5", FALSE},
  };
  // Only four decimal parts, each at most 255, with nothing after them, are accepted.
  for (const Case& c : cases) EXPECT_EQ(IsDottedAddress(c.text), c.dotted) << c.text;
  EXPECT_FALSE(IsDottedAddress(nullptr));
}

TEST(SocketUtilsTest, LookupsLeaveTheOutputWhenTheyFindNothing) {
  CString name("kept");
  // "localhost" is not an address, so the reverse lookup fails and leaves the name alone.
  EXPECT_FALSE(GetHostNameByAddress("localhost", name));
  EXPECT_FALSE(GetHostNameByAddress("", name));
  EXPECT_FALSE(GetHostNameByAddress(nullptr, name));
  EXPECT_EQ(name, "kept");

  CString address("kept");
  EXPECT_FALSE(GetHostAddress("", address));
  EXPECT_FALSE(GetHostAddress(nullptr, address));
  EXPECT_EQ(address, "kept");
  // Dotted text is returned as given, while a name is resolved.
  EXPECT_TRUE(GetHostAddress("192.0.2.7", address));  // taken as it is
  EXPECT_EQ(address, "192.0.2.7");
  EXPECT_TRUE(GetHostAddress("localhost", address));
  EXPECT_EQ(address, "127.0.0.1");
}

TEST(SocketUtilsTest, LocalHostTextIsBracketedAddressOrUnknown) {
  char text[256];
  // The buffer is prefilled with 'x' so that a missing terminator would show up in the string.
  std::memset(text, 'x', sizeof text);
  GetLocalHostAddress(text, sizeof text);
  std::string got(text);
  in_addr a{};
  bool bracketed = got.size() > 2 && got.front() == '[' && got.back() == ']' &&
                   inet_pton(AF_INET, got.substr(1, got.size() - 2).c_str(), &a) == 1;
  EXPECT_TRUE(bracketed || got == "unknown") << got;

  char small[4];
  std::memset(small, 'x', sizeof small);
  GetLocalHostAddress(small, sizeof small);
  // A 4-byte buffer receives the first 3 characters and a NUL, so the text is cut rather than left
  // out.
  EXPECT_EQ(std::string(small), got.substr(0, 3));
}
