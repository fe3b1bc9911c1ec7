/*
 * Measures the MD5 hex digest over inputs of 64 bytes, 4 KiB and 1 MiB, reported as bytes per
 * second, and the HMAC-MD5 hex digest of a 64-byte message under an 8-byte key.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "base/hmac_md5.h"
#include "base/md5.h"

namespace {

void BM_Md5Hex(benchmark::State& state) {
  const std::string input(size_t(state.range(0)), 'm');
  // Room for 32 hex digits and a terminator.
  char out[33];
  for (auto _ : state) benchmark::DoNotOptimize(Md5Hex(out, input.data(), input.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5Hex)->Arg(64)->Arg(4 << 10)->Arg(1 << 20);

// The session digest: a short message under the user's password.
void BM_HmacMd5Hex(benchmark::State& state) {
  const std::string message(64, 's');
  const std::string key = "password";
  char out[33];
  for (auto _ : state)
    benchmark::DoNotOptimize(
        HmacMd5Hex(out, message.data(), message.size(), key.data(), key.size()));
}
BENCHMARK(BM_HmacMd5Hex);

}  // namespace
