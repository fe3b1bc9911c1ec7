// Parsing a multipart message (a Japanese text part and a base64 attachment)
// into its entity tree and decoding the attachment to a file, the way a store
// and the renderer handle a fetched message. Reports bytes per second, the
// peak heap and the peak resident-size growth, each against the message size.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>

#include "mail/mime/mime_entity.h"
#include "platform/decimal.h"

// --- Counting allocator: live and peak heap bytes of this process ---------
namespace {

std::atomic<size_t> gLiveBytes{0};
std::atomic<size_t> gPeakBytes{0};

void* CountedAlloc(size_t size) {
  void* block = std::malloc(size + 16);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  const size_t live = gLiveBytes += size;
  size_t peak = gPeakBytes.load();
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + 16;
}

void CountedFree(void* p) {
  if (!p) return;
  void* block = static_cast<char*>(p) - 16;
  gLiveBytes -= *static_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  return CountedAlloc(size);
}
void* operator new[](size_t size) {
  return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
  CountedFree(p);
}
void operator delete[](void* p) noexcept {
  CountedFree(p);
}
void operator delete(void* p, size_t) noexcept {
  CountedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
  CountedFree(p);
}

namespace {

const char kBoundary[] = "----=_Part_20240601_0123456789";

// "こんにちは、世界。" and more in JIS X 0208, repeated to a line of 64 bytes.
const char kJisText[] = "$3$s$K$A$O!\"@$3&!#$3$l$O%F%9%H$G$9!#F|K\\8l$NJ8>O$r=q$-$^$9!#";

std::string Base64Line(std::mt19937& random, size_t bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string line;
  for (size_t i = 0; i < bytes; i += 3) {
    const unsigned v = random() & 0xFFFFFF;
    line += alphabet[(v >> 18) & 63];
    line += alphabet[(v >> 12) & 63];
    line += alphabet[(v >> 6) & 63];
    line += alphabet[v & 63];
  }
  return line;
}

// Writes the message to path: a tenth of it the text part, the rest the
// attachment. Answers the attachment's decoded size.
size_t WriteMessage(const std::string& path, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fprintf(file,
               "Return-Path: <taro@example.jp>\r\n"
               "Received: from mx.example.jp by mail.example.jp; Sat, 1 Jun 2024 10:00:00 +0900\r\n"
               "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro@example.jp>\r\n"
               "To: hanako@example.jp\r\n"
               "Subject: =?ISO-2022-JP?B?GyRCRTpJVSVVJSElJCVrGyhC?=\r\n"
               "Date: Sat, 1 Jun 2024 10:00:00 +0900\r\n"
               "Message-ID: <20240601100000.0123@example.jp>\r\n"
               "MIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed;\r\n\tboundary=\"%s\"\r\n\r\n"
               "This is a multi-part message in MIME format.\r\n\r\n"
               "--%s\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"
               "Content-Transfer-Encoding: 7bit\r\n\r\n",
               kBoundary, kBoundary);
  size_t written = 0;
  while (written < size / 10) {
    written += size_t(std::fprintf(file, "\x1b$B%s\x1b(B\r\n", kJisText));
  }
  std::fprintf(file,
               "\r\n--%s\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
               "Content-Disposition: attachment;\r\n filename=\"data.bin\"\r\n"
               "Content-Transfer-Encoding: base64\r\n\r\n",
               kBoundary);
  std::mt19937 random(7);
  size_t decoded = 0;
  while (written < size) {
    const std::string line = Base64Line(random, 57);
    written += line.size() + 2;
    decoded += 57;
    std::fprintf(file, "%s\r\n", line.c_str());
  }
  std::fprintf(file, "--%s--\r\n", kBoundary);
  std::fclose(file);
  return decoded;
}

// Feeds the file line by line, as a store reads a message, then decodes the
// attachment into a new file, as the renderer does the first time it shows it.
void ParseAndDecode(const std::string& path, const std::string& outPath) {
  CMimeEntity message;
  FILE* file = std::fopen(path.c_str(), "rb");
  static char buffer[1 << 16];
  std::string carry;
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    const char* p = buffer;
    const char* end = buffer + got;
    while (p < end) {
      const char* newline = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      if (!newline) {
        carry.append(p, end);
        break;
      }
      const char* line = p;
      size_t length = size_t(newline - p);
      if (!carry.empty()) {
        carry.append(p, length);
        line = carry.data();
        length = carry.size();
      }
      if (length && line[length - 1] == '\r') --length;
      message.FeedLine(line, length);
      carry.clear();
      p = newline + 1;
    }
  }
  std::fclose(file);
  if (!carry.empty()) message.FeedLine(carry);
  message.FinishParse();
  message.SetCacheLocation(CFolderLocation(CString("id")));
  for (int i = 0; i < message.GetPartCount(); ++i) {
    CMimeEntity* part = message.GetPart(i);
    if (!part->GetAttachmentFileName().IsEmpty()) part->DecodeToFile(outPath.c_str());
  }
}

// The decoded file's size (removed afterwards, so the next run creates it anew).
long TakeDecodedFile(const std::string& outPath) {
  struct stat status;
  const long size = stat(outPath.c_str(), &status) == 0 ? long(status.st_size) : -1;
  std::remove(outPath.c_str());
  return size;
}

struct Fixture {
  ~Fixture() {
    if (folder.empty()) return;
    std::remove(output.c_str());
    std::remove(message.c_str());
    rmdir(folder.c_str());
  }
  std::string folder;
  std::string message;
  std::string output;
  size_t decodedSize = 0;
  size_t fileSize = 0;
};

const Fixture& FixtureFor(size_t size) {
  static std::map<size_t, Fixture> fixtures;
  Fixture& f = fixtures[size];
  if (f.folder.empty()) {
    char pattern[] = "/tmp/mime_bench_XXXXXX";
    f.folder = mkdtemp(pattern);
    f.message = f.folder + "/message.eml";
    f.output = f.folder + "/data.bin";
    f.decodedSize = WriteMessage(f.message, size);
    FILE* file = std::fopen(f.message.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    f.fileSize = size_t(std::ftell(file));
    std::fclose(file);
  }
  return f;
}

// The peak resident size of this process image (VmHWM: unlike ru_maxrss it
// starts afresh at exec).
long MaxRssKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  const size_t prefix = sizeof("VmHWM:") - 1;
  int64_t value = 0;
  while (std::fgets(line, sizeof(line), status)) {
    if (std::strncmp(line, "VmHWM:", prefix) == 0 &&
        decimal::Parse(line + prefix, decimal::Rules(), &value)) {
      kb = long(value);
      break;
    }
  }
  std::fclose(status);
  return kb;
}

// One cold run in a fresh process (nothing pooled, nothing cached in the heap):
// its peak heap, its resident-size growth and its time.
struct ColdRun {
  double peakHeapBytes = -1;
  double rssGrowthBytes = -1;
  double seconds = -1;
};

const char kChildVariable[] = "QN_MIME_BENCH_COLD_RUN";

// The child side: runs before main when the variable names the two files.
const bool kChildRan = [] {
  const char* files = std::getenv(kChildVariable);
  if (!files) return false;
  const std::string both(files);
  const size_t bar = both.find('|');
  const long rssBefore = MaxRssKb();
  const size_t heapBefore = gLiveBytes.load();
  gPeakBytes = heapBefore;
  const auto start = std::chrono::steady_clock::now();
  ParseAndDecode(both.substr(0, bar), both.substr(bar + 1));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu %ld %.6f\n", gPeakBytes.load() - heapBefore, (MaxRssKb() - rssBefore) * 1024,
              seconds);
  std::fflush(stdout);
  _exit(0);
}();

ColdRun RunCold(const Fixture& f) {
  ColdRun run;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    setenv(kChildVariable, (f.message + "|" + f.output).c_str(), 1);
    execl("/proc/self/exe", "mime_parse_bench", static_cast<char*>(nullptr));
    _exit(1);
  }
  close(pipeFds[1]);
  char text[128] = {0};
  const ssize_t got = read(pipeFds[0], text, sizeof(text) - 1);
  close(pipeFds[0]);
  waitpid(child, nullptr, 0);
  if (got > 0)
    std::sscanf(text, "%lf %lf %lf", &run.peakHeapBytes, &run.rssGrowthBytes, &run.seconds);
  return run;
}

void BM_ParseAndDecode(benchmark::State& state) {
  const Fixture& f = FixtureFor(size_t(state.range(0)));
  size_t peakHeap = 0;
  for (auto _ : state) {
    const size_t start = gLiveBytes.load();
    gPeakBytes = start;
    ParseAndDecode(f.message, f.output);
    peakHeap = std::max(peakHeap, gPeakBytes.load() - start);
    state.PauseTiming();
    if (TakeDecodedFile(f.output) != long(f.decodedSize)) {
      state.SkipWithError("attachment decoded wrongly");
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.fileSize));
  const ColdRun cold = RunCold(f);
  state.counters["warm_peak_heap_x"] = double(peakHeap) / double(f.fileSize);
  state.counters["cold_peak_heap_x"] = cold.peakHeapBytes / double(f.fileSize);
  state.counters["cold_rss_growth_x"] = cold.rssGrowthBytes / double(f.fileSize);
  state.counters["cold_MB_per_s"] = double(f.fileSize) / 1048576.0 / cold.seconds;
  state.counters["ns_per_byte"] =
      benchmark::Counter(double(state.iterations()) * double(f.fileSize),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::remove(f.output.c_str());
}

BENCHMARK(BM_ParseAndDecode)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
