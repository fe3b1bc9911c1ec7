// The mailbox tree of an IMAP4 account with very many mailboxes: the LIST
// answer read and every name decoded and checked against those listed so
// far. A server thread of this program answers LIST "" "*" with n names
// (nothing of a real server's own time is in the figures). Run at n and 10n;
// linear work shows a time ratio near 10 (per_mailbox stays flat).
//
//   build/bench/imap_mailbox_list_bench --benchmark_repetitions=5 \
//       --benchmark_report_aggregates_only=true
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "base/result_codes.h"
#include "mail/net/imap4_server.h"
#include "mail/store/mail_store.h"

namespace {

// The answer to every LIST: n mailboxes under a few parents.
std::string ListAnswer(int count) {
  std::string answer;
  char line[96];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "* LIST (\\HasNoChildren) \"/\" \"project%02d/box%06d\"\r\n",
                  i % 50, i);
    answer += line;
  }
  return answer;
}

// Listens on 127.0.0.1 and answers each tagged line of one connection with
// the listing and the tagged OK, until the client hangs up.
class ListServer {
 public:
  explicit ListServer(int count) : m_answer(ListAnswer(count)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(m_listener, 1) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      return;
    }
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~ListServer() {
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    if (m_thread.joinable()) m_thread.join();
  }
  int Port() const { return m_port; }

 private:
  void Serve() {
    const int fd = accept(m_listener, nullptr, nullptr);
    if (fd < 0) return;
    std::string pending;
    char buffer[4096];
    for (;;) {
      const size_t lf = pending.find('\n');
      if (lf == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        pending.append(buffer, size_t(n));
        continue;
      }
      const std::string tag = pending.substr(0, pending.find(' '));
      pending.erase(0, lf + 1);
      const std::string reply = m_answer + tag + " OK LIST done\r\n";
      if (send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != ssize_t(reply.size())) break;
    }
    close(fd);
  }

  std::string m_answer;
  int m_listener = -1;
  int m_port = 0;
  std::thread m_thread;
};

void BM_ImapMailboxTree(benchmark::State& state) {
  const int count = int(state.range(0));
  ListServer server(count);
  if (!server.Port()) return state.SkipWithError("cannot listen");
  CImap4Server client("127.0.0.1", server.Port());
  if (client.Connect() != RESULT_SUCCESS) return state.SkipWithError("cannot connect");
  size_t listed = 0;
  for (auto _ : state) {
    std::unique_ptr<CMailboxList> tree = client.GetMailboxTree();
    listed = tree ? tree->size() : 0;
    benchmark::DoNotOptimize(listed);
  }
  if (listed != size_t(count)) return state.SkipWithError("not every mailbox was listed");
  state.counters["per_mailbox"] =
      benchmark::Counter(double(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImapMailboxTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
