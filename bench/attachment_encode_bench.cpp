// Throughput of Base64File on a 10 MB file of random bytes, against python's
// base64.encodebytes on the same file. Both figures take in reading the file
// (from the page cache) and encoding it whole: ours into a sink that only
// counts, python's into a bytes object. Python runs in a child process that
// times itself with time.perf_counter around the read and the encoding, so
// its start-up is not counted (manual time).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "mail/mime/attachment_encoders.h"
#include "platform/file.h"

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
