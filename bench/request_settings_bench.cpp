// The settings every request reads before its work: the installation's
// shared settings, the user's settings and the copy of them a page gets,
// over the shipped settings files of an installation left unchanged.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/common_information.h"
#include "base/user_information.h"
#include "base/user_profile.h"
#include "bench/bench_installation.h"

namespace {

const char kUser[] = "bench";

void RequestSettings(benchmark::State& state) {
  BenchInstallation installation("login.kpx", "<HTML></HTML>\r\n");
  const std::filesystem::path shipped = QN_INSTALL_DIR;
  CString folder;
  CCommonInformation::GetInstallDirectory(folder);
  const std::filesystem::path root = folder.c_str();
  std::filesystem::copy_file(shipped / "qnshare.ini", root / "qnshare.ini");
  std::filesystem::create_directories(root / "users" / kUser);
  std::filesystem::copy_file(shipped / "_default/_system/userinfo.ini",
                             root / "users" / kUser / "userinfo.ini");
  // Files changed a moment ago are read again by every reader.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (auto _ : state) {
    CCommonInformation information;
    CUserInformation user(&information, kUser);
    auto page = std::make_unique<CUserProfile>(*user.GetProfile());
    benchmark::DoNotOptimize(page->GetSortType());
  }
}
BENCHMARK(RequestSettings);

}  // namespace
