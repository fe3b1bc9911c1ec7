// Throughput of sending a 10 MB attachment in base64 (the message composed,
// encoded, dot-stuffed and sent through the send buffer into a socket whose
// other end a thread drains), of Base64File alone into a sink that only
// counts, and of python's base64.encodebytes on the same file into a bytes
// object. Every figure takes in reading the file (from the page cache).
// Run with --benchmark_enable_random_interleaving=true and repetitions to
// compare medians taken side by side. Python runs in a child process that
// times itself with time.perf_counter around the read and the encoding, so
// its start-up is not counted (manual time).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "mail/mime/attachment_encoders.h"
#include "mail/mime/message_composer.h"
#include "mail/net/dot_stuffing_filter.h"
#include "mail/net/send_buffer.h"
#include "platform/file.h"
#include "platform/socket.h"

namespace {

const size_t kFileSize = 10 * 1000 * 1000;

// The random file, in a folder of its own removed at exit.
class RandomFile {
 public:
  RandomFile() {
    char pattern[] = "/tmp/qn-encode-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    m_folder = pattern;
    m_path = m_folder + "/random.bin";
    std::mt19937 gen(1);
    std::string bytes(kFileSize, '\0');
    for (char& c : bytes) c = char(gen());
    FILE* f = fopen(m_path.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  ~RandomFile() {
    if (!m_path.empty()) unlink(m_path.c_str());
    if (!m_folder.empty()) rmdir(m_folder.c_str());
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_folder, m_path;
};

const RandomFile& File() {
  static const RandomFile file;
  return file;
}

class CountingSink : public COutputFilter {
 public:
  COutputFilter* WriteBytes(const void* bytes, int count) override {
    m_count += size_t(count);
    return this;
  }
  size_t m_count = 0;
};

// A short message with the random file attached in base64.
OutgoingMessage AttachmentMessage() {
  OutgoingMessage message;
  message.sender = "taro@example.jp";
  message.to.AddTail("hanako@example.jp");
  message.subject = "photo";
  message.body = "The file.\r\n";
  message.files.AddTail(File().Path().c_str());
  message.names.AddTail("random.bin");
  message.encodeType = kEncodeBase64;
  return message;
}

void BM_Base64File(benchmark::State& state) {
  for (auto _ : state) {
    CFile file;
    if (!file.Open(File().Path().c_str(), CFile::kRead)) return state.SkipWithError("no file");
    CountingSink sink;
    if (!Base64File(&sink, file)) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(sink.m_count);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_Base64File)->Unit(benchmark::kMillisecond);

void BM_ComposeAndSendBase64(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    return state.SkipWithError("socketpair");
  }
  net::SocketHandle sender(fds[0]), drained(fds[1]);
  std::thread drain([&drained] {
    char buf[1 << 16];
    while (read(drained.Get(), buf, sizeof buf) > 0) {
    }
  });
  const OutgoingMessage message = AttachmentMessage();
  for (auto _ : state) {
    CSendBuffer buffer(sender.Get());
    CDotStuffingFilter stuffing(&buffer);
    if (!ComposeMessage(message, &stuffing)) {
      state.SkipWithError("compose failed");
      break;
    }
    stuffing.Finish();
    benchmark::DoNotOptimize(buffer.Finish());
  }
  shutdown(sender.Get(), SHUT_WR);
  drain.join();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_ComposeAndSendBase64)->Unit(benchmark::kMillisecond);

// The same message composed and dot-stuffed into a sink that only counts.
void BM_ComposeBase64(benchmark::State& state) {
  const OutgoingMessage message = AttachmentMessage();
  for (auto _ : state) {
    CountingSink sink;
    CDotStuffingFilter stuffing(&sink);
    if (!ComposeMessage(message, &stuffing)) return state.SkipWithError("compose failed");
    benchmark::DoNotOptimize(sink.m_count);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_ComposeBase64)->Unit(benchmark::kMillisecond);

const char kPythonTimed[] =
    "/usr/bin/python3 -c 'import base64, sys, time\n"
    "t = time.perf_counter()\n"
    "data = open(sys.argv[1], \"rb\").read()\n"
    "text = base64.encodebytes(data)\n"
    "print(time.perf_counter() - t)' ";

void BM_PythonEncodebytes(benchmark::State& state) {
  const std::string command = kPythonTimed + File().Path();
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (!pipe) return state.SkipWithError("no python");
    if (fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pclose(pipe) != 0 || seconds < 0) return state.SkipWithError("python failed");
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_PythonEncodebytes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
