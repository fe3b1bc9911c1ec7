// qnhttpd against clients that send slowly: the request head has a deadline
// and the body a minimum rate, so clients dripping a byte now and then
// cannot hold every connection.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_descriptor.h"
#include "tests/e2e/echo_host_fixture.h"
#include "tests/e2e/http_harness.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Connections that send their text a byte each interval. Lasted says how
// long each stayed open until the server closed it (-1: still open).
class Drippers {
 public:
  // atOnce goes out first, whole.
  void Open(uint16_t port, const std::string& source, const std::string& text,
            const std::string& atOnce = "") {
    m_fds.emplace_back(new FileDescriptor(OpenConnection(port, source)));
    if (!atOnce.empty()) send(m_fds.back()->Get(), atOnce.data(), atOnce.size(), MSG_NOSIGNAL);
    m_texts.push_back(text);
    m_sent.push_back(0);
    m_lasted.push_back(m_fds.back()->Get() < 0 ? 0 : -1);
  }
  // Drips until every connection is closed or limit has passed.
  void Run(milliseconds interval, milliseconds limit) {
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    while (Clock::now() - start < limit && Open() > 0) {
      if (Clock::now() >= next) {
        SendByte(start);
        next += interval;
      }
      WatchForClose(start);
    }
  }
  const std::vector<double>& Lasted() const { return m_lasted; }
  // What the server sent on any connection.
  const std::string& Received() const { return m_received; }

 private:
  size_t Open() const {
    size_t n = 0;
    for (double lasted : m_lasted) n += lasted < 0;
    return n;
  }
  static double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  void SendByte(Clock::time_point start) {
    for (size_t i = 0; i < m_fds.size(); ++i) {
      if (m_lasted[i] >= 0 || m_sent[i] >= m_texts[i].size()) continue;
      if (send(m_fds[i]->Get(), &m_texts[i][m_sent[i]], 1, MSG_NOSIGNAL) == 1) {
        ++m_sent[i];
      } else {
        m_lasted[i] = Since(start);
      }
    }
  }
  void WatchForClose(Clock::time_point start) {
    std::vector<pollfd> polls;
    std::vector<size_t> which;
    for (size_t i = 0; i < m_fds.size(); ++i) {
      if (m_lasted[i] >= 0) continue;
      polls.push_back(pollfd{m_fds[i]->Get(), POLLIN, 0});
      which.push_back(i);
    }
    if (poll(polls.data(), polls.size(), 20) <= 0) return;
    for (size_t k = 0; k < polls.size(); ++k) {
      if (!polls[k].revents) continue;
      char buffer[4096];
      const ssize_t n = recv(polls[k].fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        m_received.append(buffer, size_t(n));
      } else {
        m_lasted[which[k]] = Since(start);
      }
    }
  }

  std::vector<std::unique_ptr<FileDescriptor>> m_fds;
  std::vector<std::string> m_texts;
  std::vector<size_t> m_sent;
  std::vector<double> m_lasted;
  std::string m_received;
};

class SlowClientTest : public EchoHostTest {};

// Every connection slot held by a head sent a byte a second, from as many
// addresses: the heads are cut at their deadline and the slots come back.
TEST_F(SlowClientTest, DrippedHeadsAreCutAtTheirDeadline) {
  constexpr int kSlots = 16;
  StartServer({"--max-connections", std::to_string(kSlots), "--head-timeout", "2"});
  const std::string head =
      "GET /bin/qnpull?echo HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(40, 'p') +
      "\r\n\r\n";
  Drippers drippers;
  for (int i = 0; i < kSlots; ++i) {
    drippers.Open(Port(), "127.0.0." + std::to_string(2 + i), head);
  }
  std::thread drip([&] { drippers.Run(milliseconds(1000), milliseconds(10000)); });
  // Past the deadline, while the drippers still send: a normal client gets in.
  std::this_thread::sleep_for(milliseconds(3500));
  const HttpReply served = Get(Port(), "/bin/qnpull?echo");
  drip.join();
  EXPECT_EQ(200, served.status);
  for (int i = 0; i < kSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(drippers.Lasted()[i], 1.5);
    EXPECT_LE(drippers.Lasted()[i], 3.5);
  }
  EXPECT_EQ(std::string::npos, drippers.Received().find("name=qnpull")) << drippers.Received();
}

// A body sent below the minimum rate is cut after the grace; a request whose
// body is in may take its module as long as it needs.
TEST_F(SlowClientTest, BodyBelowTheMinimumRateIsCut) {
  StartServer({"--head-timeout", "1", "--min-body-rate", "1000"});
  Drippers drippers;
  // The head at once, then ten bytes a second.
  drippers.Open(Port(), "", std::string(100000, 'b'),
                "POST /bin/qnpost?echo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Length: 100000\r\n\r\n");
  drippers.Run(milliseconds(100), milliseconds(8000));
  EXPECT_GE(drippers.Lasted()[0], 0.8);
  EXPECT_LE(drippers.Lasted()[0], 3.5);
  EXPECT_EQ(std::string::npos, drippers.Received().find("name=qnpost")) << drippers.Received();

  const HttpReply slept = Post(Port(), "/bin/qnpost?sleep=2500", "abc");
  EXPECT_EQ(200, slept.status);
  EXPECT_EQ("slept", slept.body);
  const HttpReply big = Post(Port(), "/bin/qnpost?echo", std::string(300000, 'c'));
  EXPECT_NE(std::string::npos, big.body.find("available=300000\n"));
}

}  // namespace
}  // namespace e2e
