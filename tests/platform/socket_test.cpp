/*
 * Tests the net socket wrapper against a loopback listener: default and set time-outs, bulk sends
 * with end-of-stream, fast failure on a closed port, and time-outs on receive and connect. It also
 * covers sends to a reset peer and the strict dotted IPv4 parser with its formatter. Timing checks
 * use a steady clock with loose upper bounds, so a slow machine does not fail them. The time-zone
 * tests re-run this program in a child process with a chosen TZ and check the zone the load-time
 * set-up left behind.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "platform/timezone.h"
#include "tests/support/loopback_listener.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is used so that changes to the wall clock cannot skew measured durations.
long long MillisSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// A port on 127.0.0.1 that was just free and has nobody listening.
uint16_t ClosedPort() {
  LoopbackListener l;
  return l.Port();
}

}  // namespace

TEST(SocketTest, NewSocketsWaitTheDefaultTimeOut) {
  net::SocketHandle s(net::OpenTcp());
  ASSERT_TRUE(s.IsValid());
  // A socket nobody has configured already reports kDefaultTimeoutMs.
  EXPECT_EQ(net::GetTimeout(s.Get()), net::kDefaultTimeoutMs);
  ASSERT_TRUE(net::SetTimeout(s.Get(), 250));
  // The kernel keeps the time-out in its clock ticks.
  EXPECT_NEAR(net::GetTimeout(s.Get()), 250, 20);
}

TEST(SocketTest, ExchangesDataAndSeesTheEndOfStream) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.IsListening());
  net::SocketHandle client(net::OpenTcp());
  ASSERT_EQ(net::Connect(client.Get(), Loopback(listener.Port())), net::IoStatus::kOk);
  net::SocketHandle server(listener.Accept());
  ASSERT_TRUE(server.IsValid());

  // More than the socket buffers hold, so partial sends must be continued.
  std::string big(4 * 1024 * 1024, 'x');
  // The reader starts before the send, because 4 MiB cannot fit in the socket buffers while
  // nothing drains them; without the reader, SendAll would block.
  auto arrived = std::async(std::launch::async, [&] { return ReadUntilClosed(server.Get()); });
  ASSERT_EQ(net::SendAll(client.Get(), big.data(), big.size()), net::IoStatus::kOk);
  // Closing the client's write side lets ReadUntilClosed see end-of-stream, so the future can
  // finish.
  shutdown(client.Get(), SHUT_WR);
  EXPECT_EQ(arrived.get().size(), big.size());

  ASSERT_EQ(net::SendAll(server.Get(), "+OK\r\n", 5), net::IoStatus::kOk);
  server.Reset();  // the owner closes: the client sees the end of the stream
  char buf[16];
  size_t got = 0;
  // The first Receive returns the five bytes sent before the close, and only the next one reports
  // kClosed.
  ASSERT_EQ(net::Receive(client.Get(), buf, sizeof buf, &got), net::IoStatus::kOk);
  EXPECT_EQ(std::string(buf, got), "+OK\r\n");
  EXPECT_EQ(net::Receive(client.Get(), buf, sizeof buf, &got), net::IoStatus::kClosed);
}

TEST(SocketTest, ConnectToClosedPortFailsAtOnce) {
  net::SocketHandle s(net::OpenTcp());
  auto start = Clock::now();
  // The loopback stack refuses at once, so failure must come well within 2 seconds rather than
  // after a time-out.
  EXPECT_EQ(net::Connect(s.Get(), Loopback(ClosedPort())), net::IoStatus::kFailed);
  EXPECT_LT(MillisSince(start), 2000);
}

TEST(SocketTest, SilentPeerEndsReceiveWithTimeOut) {
  LoopbackListener listener;
  net::SocketHandle client(net::OpenTcp());
  ASSERT_TRUE(net::SetTimeout(client.Get(), 200));
  ASSERT_EQ(net::Connect(client.Get(), Loopback(listener.Port())), net::IoStatus::kOk);
  net::SocketHandle server(listener.Accept());
  char buf[16];
  // got starts at 1 so the test can show that a time-out sets it to 0.
  size_t got = 1;
  auto start = Clock::now();
  EXPECT_EQ(net::Receive(client.Get(), buf, sizeof buf, &got), net::IoStatus::kTimedOut);
  EXPECT_EQ(got, 0u);
  // The 150 ms lower bound allows for timer granularity below the 200 ms set; the 5-second upper
  // bound catches a receive that ignores the time-out.
  EXPECT_GE(MillisSince(start), 150);
  EXPECT_LT(MillisSince(start), 5000);
}

TEST(SocketTest, ConnectThatHangsEndsWithTimeOut) {
  // A listener that never accepts: once its queue is full, new handshakes
  // get no answer.
  LoopbackListener listener(0);
  std::vector<net::SocketHandle> queued;
  // Sockets that connect stay in queued, keeping their connections open so the listener's queue
  // fills; the first connect that does not succeed must be a time-out.
  for (int i = 0; i < 8; ++i) {
    net::SocketHandle s(net::OpenTcp());
    ASSERT_TRUE(net::SetTimeout(s.Get(), 300));
    auto start = Clock::now();
    net::IoStatus status = net::Connect(s.Get(), Loopback(listener.Port()));
    if (status == net::IoStatus::kOk) {
      queued.push_back(std::move(s));
      continue;
    }
    EXPECT_EQ(status, net::IoStatus::kTimedOut);
    EXPECT_GE(MillisSince(start), 250);
    EXPECT_LT(MillisSince(start), 5000);
    return;
  }
  // If all eight handshakes were answered, the time-out path could not be reached here.
  GTEST_SKIP() << "this network stack answers every handshake";
}

TEST(SocketTest, SendToVanishedPeerFailsWithoutSignal) {
  LoopbackListener listener;
  net::SocketHandle client(net::OpenTcp());
  ASSERT_EQ(net::Connect(client.Get(), Loopback(listener.Port())), net::IoStatus::kOk);
  // The accepted descriptor is closed at once, so later data reaching the peer gets a reset.
  close(listener.Accept());
  // The first sends may still be taken; a reset peer must give kFailed, not SIGPIPE.
  net::IoStatus status = net::IoStatus::kOk;
  std::string chunk(65536, 'y');
  // Up to 200 sends of 64 KiB, with 1 ms pauses, give the reset time to arrive; the loop stops at
  // the first status other than kOk. A SIGPIPE would kill the test process instead.
  for (int i = 0; i < 200 && status == net::IoStatus::kOk; ++i) {
    status = net::SendAll(client.Get(), chunk.data(), chunk.size());
    usleep(1000);
  }
  EXPECT_EQ(status, net::IoStatus::kFailed);
}

TEST(SocketTest, DottedAddressesAreTakenWithoutLookup) {
  struct Case {
    const char* text;
    bool dotted;
  } cases[] = {
      {"192.0.2.7", true},    {"127.0.0.1", true},   {"255.255.255.255", true}, {"192.0.2", false},
      {"192.0.2.256", false}, {"192.0.2.7.", false}, {"01.2.3.4", false},       {" 1.2.3.4", false},
      {"localhost", false},   {"", false},
  };
  for (const Case& c : cases) {
    in_addr a{};
    // Only four decimal parts of 0 to 255 are accepted, with no leading zero, no space and no
    // trailing dot; a name such as localhost is refused rather than looked up.
    EXPECT_EQ(net::ParseDottedIPv4(c.text, &a), c.dotted) << c.text;
    if (c.dotted) {
      // The round trip holds because accepted text has no leading zeros, so formatting the parsed
      // address gives the same text back.
      EXPECT_EQ(net::FormatIPv4(a), c.text);
    }
  }
  // Null text with a null output must return false.
  EXPECT_FALSE(net::ParseDottedIPv4(nullptr, nullptr));
}

// Runs this test program again with the given TZ (nullptr: none) and checks
// what the load-time set-up left in the child's environment.
static int RunChildWithTz(const char* tz, const char* expected) {
  pid_t pid = fork();
  // The child sets TZ before exec, so the set-up that runs when the program loads sees it.
  if (pid == 0) {
    if (tz) {
      setenv("TZ", tz, 1);
    } else {
      unsetenv("TZ");
    }
    setenv("QN_EXPECT_TZ", expected, 1);
    // Sends the child's test output to /dev/null, so it does not mix with the parent's.
    freopen("/dev/null", "w", stdout);
    // /proc/self/exe names this same program, and the filter runs only the child test.
    execl("/proc/self/exe", "socket_test", "--gtest_filter=TimeZoneChild.*", nullptr);
    // Reached only if exec fails; _exit skips atexit handlers and does not flush stdio buffers
    // shared with the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal yields -1; a child whose tests all pass exits with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TimeZoneTest, JapanOnlyWhenTheEnvironmentNamesNoZone) {
  // With no TZ the set-up must pick JST-9, and an existing "UTC" must be kept as it is.
  EXPECT_EQ(RunChildWithTz(nullptr, "JST-9"), 0);
  EXPECT_EQ(RunChildWithTz("UTC", "UTC"), 0);
}

TEST(TimeZoneChild, ZoneAfterLoad) {
  const char* expected = std::getenv("QN_EXPECT_TZ");
  // Only the parent sets QN_EXPECT_TZ, so a normal run of the whole suite skips this test.
  if (!expected) GTEST_SKIP() << "runs only as the child of TimeZoneTest";
  // The set-up ran when the program was loaded, before main.
  const char* zone = std::getenv("TZ");
  ASSERT_NE(zone, nullptr);
  EXPECT_STREQ(zone, expected);
  // Calling the set-up a second time must leave the zone unchanged.
  tz::SetupProcessTimeZone();
  EXPECT_STREQ(std::getenv("TZ"), expected);
  // The POSIX global timezone holds seconds west of UTC, so JST-9, nine hours east, gives -9 *
  // 3600 = -32400.
  EXPECT_EQ(timezone, std::string(expected) == "JST-9" ? -9 * 3600 : 0);
}
