// Throughput of the outgoing message stream: dot-stuffing into the send
// buffer, on a socket whose other end a thread drains. 10 MB of encoded
// attachment lines, written a line at a time (as the encoders do) and in
// large pieces.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "mail/net/dot_stuffing_filter.h"
#include "mail/net/send_buffer.h"
#include "platform/socket.h"

namespace {

const size_t kMessageSize = 10 << 20;

// Lines of 76 characters and CR LF; every 50th begins with a dot.
const std::string& EncodedText() {
  static const std::string text = [] {
    std::string t;
    for (size_t line = 0; t.size() < kMessageSize; ++line) {
      std::string l(76, char('A' + line % 26));
      if (line % 50 == 0) l[0] = '.';
      t += l + "\r\n";
    }
    return t;
  }();
  return text;
}

void BM_StuffAndSend(benchmark::State& state) {
  const std::string& text = EncodedText();
  const size_t piece = size_t(state.range(0));
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  net::SocketHandle sender(fds[0]), drained(fds[1]);
  std::thread drain([&drained] {
    char buf[1 << 16];
    while (read(drained.Get(), buf, sizeof buf) > 0) {
    }
  });
  for (auto _ : state) {
    CSendBuffer buffer(sender.Get());
    CDotStuffingFilter stuffing(&buffer);
    for (size_t at = 0; at < text.size(); at += piece) {
      stuffing.WriteBytes(text.data() + at, int(std::min(piece, text.size() - at)));
    }
    stuffing.Finish();
    benchmark::DoNotOptimize(buffer.Finish());
  }
  shutdown(sender.Get(), SHUT_WR);
  drain.join();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_StuffAndSend)->Arg(78)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace
