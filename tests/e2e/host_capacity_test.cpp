// qnhttpd with more clients than it has room or workers for: module calls
// wait for a worker without holding up files, a crowd of idle connections
// gives way to a new client, and a client the host cannot take hears 503.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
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

const char kKeepAliveEcho[] = "GET /bin/qnpull?echo HTTP/1.1\r\nHost: x\r\n\r\n";
const char kFile[] = "/_default/_system/htmlform/default.css";

long MillisSince(Clock::time_point start) {
  return long(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
}

// True when the server has closed fd (an end of stream within wait).
bool ClosedByServer(int fd, milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, int(wait.count())) <= 0) return false;
  char byte;
  return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

class HostCapacityTest : public EchoHostTest {};

TEST_F(HostCapacityTest, SlowModuleCallsWaitForAWorkerWhileFilesAreServed) {
  StartServer({"--workers", "2", "--event-threads", "1"});
  const Clock::time_point start = Clock::now();
  std::vector<std::future<long>> calls;
  for (int i = 0; i < 3; ++i) {
    calls.push_back(std::async(std::launch::async, [this, start] {
      HttpReply r = Get(Port(), "/bin/qnpull?sleep=1200");
      return r.status == 200 && r.body == "slept" ? MillisSince(start) : -1L;
    }));
  }
  std::this_thread::sleep_for(milliseconds(200));
  // Both workers sleep in the module and the third call waits: the one
  // event thread still answers at once.
  const Clock::time_point asked = Clock::now();
  HttpReply file = Get(Port(), kFile);
  EXPECT_EQ(200, file.status);
  EXPECT_LT(MillisSince(asked), 800);
  std::vector<long> took;
  for (auto& call : calls) took.push_back(call.get());
  std::sort(took.begin(), took.end());
  ASSERT_GT(took[0], 0) << m_server.Log();
  EXPECT_LT(took[1], 2200);  // two ran at once
  EXPECT_GE(took[2], 2300);  // the third waited for one of them
}

TEST_F(HostCapacityTest, AtTheLimitIdleConnectionsGiveWayAndBusyOnesLeave503) {
  struct Case {
    const char* crowd;
    const char* request;  // what each connection of the crowd sends
    bool answered;        // whether the crowd's connections have had their answer
    int newClient;        // the status a new client gets
  };
  const Case cases[] = {
      {"idle keep-alive", kKeepAliveEcho, true, 200},
      {"silent, head not begun", "", false, 200},
      {"busy in the module", "GET /bin/qnpull?sleep=2500 HTTP/1.1\r\nHost: x\r\n\r\n", false, 503},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crowd);
    QnHttpd server;
    ASSERT_TRUE(server.Start(m_install.Path(), EchoModuleDir(),
                             {"--max-connections", "4", "--workers", "4"}));
    std::vector<std::unique_ptr<FileDescriptor>> crowd;
    for (int i = 0; i < 4; ++i) {
      // Apart in time, so that which waited longest is plain.
      std::this_thread::sleep_for(milliseconds(30));
      crowd.emplace_back(new FileDescriptor(OpenConnection(server.Port())));
      if (c.answered) {
        ASSERT_EQ(200, SendOn(crowd.back()->Get(), c.request).status);
      } else if (*c.request) {
        ASSERT_GT(send(crowd.back()->Get(), c.request, strlen(c.request), MSG_NOSIGNAL), 0);
      }
    }
    std::this_thread::sleep_for(milliseconds(300));
    HttpReply r = Get(server.Port(), "/bin/qnpull?echo");
    EXPECT_EQ(c.newClient, r.status) << server.Log();
    // A new client takes the place of exactly one waiting connection, the
    // one that waited longest.
    int closed = 0;
    for (auto& fd : crowd) closed += ClosedByServer(fd->Get(), milliseconds(100));
    EXPECT_EQ(c.newClient == 200 ? 1 : 0, closed);
    if (c.newClient == 200) EXPECT_TRUE(ClosedByServer(crowd[0]->Get(), milliseconds(0)));
  }
}

// How many of fds have had an answer's first line by deadline.
int AnsweredBy(const std::vector<std::unique_ptr<FileDescriptor>>& fds,
               Clock::time_point deadline) {
  std::vector<std::string> got(fds.size());
  int answered = 0;
  while (answered < int(fds.size()) && Clock::now() < deadline) {
    std::vector<pollfd> waiting;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (got[i].find("\r\n") == std::string::npos) waiting.push_back({fds[i]->Get(), POLLIN, 0});
    }
    if (poll(waiting.data(), waiting.size(), 50) <= 0) continue;
    for (size_t i = 0; i < fds.size(); ++i) {
      char buf[4096];
      const ssize_t n = recv(fds[i]->Get(), buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0 || got[i].find("\r\n") != std::string::npos) continue;
      got[i].append(buf, size_t(n));
      if (got[i].find("\r\n") != std::string::npos)
        answered += got[i].rfind("HTTP/1.1 200", 0) == 0;
    }
  }
  return answered;
}

// Stops the server and waits until every thread of it has stopped.
bool StopAllThreads(pid_t pid) {
  if (kill(pid, SIGSTOP) != 0) return false;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
  for (int i = 0; i < 500; ++i) {
    bool all = true;
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
      std::ifstream stat(task.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const size_t end = line.rfind(')');
      all = all && end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'T';
    }
    if (all) return true;
    std::this_thread::sleep_for(milliseconds(2));
  }
  return false;
}

// Keep-alive clients whose requests all arrive while the event thread is
// held up, so that it finds them ready at once: every one is answered
// promptly, however many one wait for events returns.
TEST_F(HostCapacityTest, RequestsReadyTogetherOnOneEventThreadAreAllAnswered) {
  StartServer({"--event-threads", "1"});
  const std::string request = std::string("GET ") + kFile + " HTTP/1.1\r\nHost: x\r\n\r\n";
  for (int clients : {127, 128, 129, 256}) {
    SCOPED_TRACE(clients);
    std::vector<std::unique_ptr<FileDescriptor>> fds;
    for (int i = 0; i < clients; ++i) {
      fds.emplace_back(new FileDescriptor(OpenConnection(Port())));
      ASSERT_EQ(200, SendOn(fds.back()->Get(), request).status);
    }
    ASSERT_TRUE(StopAllThreads(m_server.Pid()));
    for (auto& fd : fds) send(fd->Get(), request.data(), request.size(), MSG_NOSIGNAL);
    ASSERT_EQ(0, kill(m_server.Pid(), SIGCONT));
    EXPECT_EQ(clients, AnsweredBy(fds, Clock::now() + milliseconds(3000)));
  }
}

// The server's peak resident size so far, in KB.
long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

std::string StreamPattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = char('a' + i % 26);
  return text;
}

TEST_F(HostCapacityTest, LargeAnswersGoOutAsTheyAreWritten) {
  StartServer({});
  const long before = PeakKb(m_server.Pid());
  ASSERT_GT(before, 0);
  const std::vector<size_t> sizes = {10, 64 * 1024, 64 * 1024 + 1, 24u << 20};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    HttpReply r = Get(Port(), "/bin/qnpull?stream=" + std::to_string(size));
    ASSERT_EQ(200, r.status);
    EXPECT_TRUE(r.body == StreamPattern(size)) << r.body.size() << " bytes";
    EXPECT_EQ("no-store", r.Header("Cache-Control"));
    EXPECT_EQ("nosniff", r.Header("X-Content-Type-Options"));
  }
  // The 24 MB page never was in the server's memory whole.
  EXPECT_LT(PeakKb(m_server.Pid()) - before, 12 * 1024);

  // Writes of every size, kept or handed over as they stand, reach the
  // client whole and in their order.
  for (const char* blocks : {"1", "1000,70000,3", "65536", "65537,1"}) {
    SCOPED_TRACE(blocks);
    const size_t size = std::string(blocks) == "1" ? 100000 : 400000;
    HttpReply r = Get(Port(), "/bin/qnpull?stream=" + std::to_string(size) + "&blocks=" + blocks);
    ASSERT_EQ(200, r.status);
    EXPECT_TRUE(r.body == StreamPattern(size)) << r.body.size() << " bytes";
  }

  // Given its length, an answer goes out framed by it. A module that writes
  // less has the connection closed short of the length; what it writes
  // beyond the length never reaches the client, who may go on asking.
  struct Sized {
    size_t written, length, received;
    const char* blocks;
  };
  for (Sized c : {Sized{200000, 200000, 200000, "4096"}, Sized{100000, 100010, 100000, "4096"},
                  Sized{100000, 90000, 90000, "4096"}, Sized{200000, 200000, 200000, "1000"},
                  Sized{100000, 100010, 100000, "1000"}, Sized{100000, 90000, 90000, "1000"}}) {
    SCOPED_TRACE(std::to_string(c.written) + " of " + std::to_string(c.length) + " by " + c.blocks);
    const int fd = OpenConnection(Port());
    FileDescriptor held(fd);
    HttpReply r = SendOn(fd, "GET /bin/qnpull?stream=" + std::to_string(c.written) +
                                 "&length=" + std::to_string(c.length) + "&blocks=" + c.blocks +
                                 " HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(200, r.status);
    EXPECT_EQ(std::to_string(c.length), r.Header("Content-Length"));
    EXPECT_EQ("", r.Header("Transfer-Encoding"));
    EXPECT_TRUE(r.body == StreamPattern(c.received)) << r.body.size() << " bytes";
    const bool whole = c.received == c.length;
    EXPECT_EQ(whole ? 200 : 0,
              SendOn(fd, "GET /bin/qnpull?stream=10 HTTP/1.1\r\nHost: x\r\n\r\n").status);
  }

  // Once the declared length is written the client has the whole answer,
  // and its connection goes on, while the module call has more to do.
  for (size_t size : {1000, 200000}) {
    SCOPED_TRACE(size);
    const std::string length = std::to_string(size);
    const int fd = OpenConnection(Port());
    FileDescriptor held(fd);
    const Clock::time_point asked = Clock::now();
    HttpReply r = SendOn(fd, "GET /bin/qnpull?stream=" + length + "&length=" + length +
                                 "&linger=60000 HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(200, r.status);
    EXPECT_TRUE(r.body == StreamPattern(size)) << r.body.size() << " bytes";
    EXPECT_EQ(200, SendOn(fd, "GET /bin/qnpull?stream=10 HTTP/1.1\r\nHost: x\r\n\r\n").status);
    EXPECT_LT(MillisSince(asked), 20000);
  }

  // A HEAD and a client that leaves mid-way end their module calls, and the
  // server still stops at once.
  HttpReply head = SendRaw(Port(),
                           "HEAD /bin/qnpull?stream=50000000 HTTP/1.1\r\nHost: x\r\n"
                           "Connection: close\r\n\r\n",
                           true);
  EXPECT_EQ(200, head.status);
  EXPECT_GT(
      SendAndHangUp(Port(), "GET /bin/qnpull?stream=50000000 HTTP/1.1\r\nHost: x\r\n\r\n", 1 << 20),
      size_t(1 << 20));
  const Clock::time_point stopping = Clock::now();
  EXPECT_EQ(0, m_server.Stop()) << m_server.Log();
  EXPECT_LT(MillisSince(stopping), 3000);
}

}  // namespace
}  // namespace e2e
