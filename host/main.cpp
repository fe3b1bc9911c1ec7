// qnhttpd: hosts the four extension modules and serves the installation's
// page files over HTTP until SIGINT or SIGTERM.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/http_listener.h"
#include "host/install_check.h"
#include "host/install_folder.h"
#include "host/module_table.h"
#include "platform/confined_path.h"
#include "platform/timezone.h"
#include "web/product_version.h"

namespace {

// "modules" beside the program's folder, as the build lays them out.
std::string DefaultModuleDir() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "modules";
  std::string dir(exe, static_cast<size_t>(n));
  dir.resize(dir.rfind('/'));
  return dir + "/../modules";
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The installation folder the host serves files from; with --install it also
// becomes the registry value Target for the modules.
bool FindInstallFolder(const HostOptions& options, std::string* dir) {
  std::string error;
  if (options.installDir.empty()) {
    *dir = InstallFolderFromRegistry();
    if (dir->empty()) std::fprintf(stderr, "qnhttpd: no installation folder; no files served\n");
    return true;
  }
  *dir = confined::RealPath(options.installDir);
  if (dir->empty() || !IsFolder(*dir)) {
    std::fprintf(stderr, "qnhttpd: not a folder: %s\n", options.installDir.c_str());
    return false;
  }
  if (!SetInstallFolder(*dir, &error)) {
    std::fprintf(stderr, "qnhttpd: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Stop signals are taken by sigwait in the main thread only; every thread
// started later inherits the blocked mask.
sigset_t BlockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // Under a file-size limit a write past it must fail with EFBIG, which the
  // stores report, rather than kill the server.
  signal(SIGXFSZ, SIG_IGN);
  return set;
}

// Each connection holds a descriptor: the connection limit needs as many as
// the system grants this process.
void RaiseDescriptorLimit() {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int Serve(const HostOptions& options, const std::string& installDir, ModuleTable& modules,
          const sigset_t& stopSignals) {
  std::string error;
  HttpListener server(options, installDir, modules);
  if (!server.Start(&error)) {
    std::fprintf(stderr, "qnhttpd: %s\n", error.c_str());
    return 1;
  }
  std::printf("qnhttpd: listening on http://%s:%u/\n", options.listenAddress.c_str(),
              static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  int sig = 0;
  sigwait(&stopSignals, &sig);
  std::fprintf(stderr, "qnhttpd: stopping (signal %d)\n", sig);
  server.Stop();
  modules.Unload();
  return 0;
}

// --check-install: every finding on stdout, and the exit status says
// whether there was one.
int CheckInstall(const std::string& dir) {
  const std::vector<std::string> found = CheckInstallation(dir);
  for (const std::string& line : found) std::printf("%s\n", line.c_str());
  if (found.empty()) std::printf("qnhttpd: %s: nothing missing, no setting refused\n", dir.c_str());
  return found.empty() ? 0 : 1;
}

// An installation without its shared settings or fallback level serves
// only error pages: say so before the first request does.
void WarnOfMissingFiles(const std::string& dir) {
  if (dir.empty()) return;
  for (const std::string& line : FindMissingInstallationFiles(dir)) {
    std::fprintf(stderr, "qnhttpd: warning: %s\n", line.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  std::string error;
  switch (ParseHostOptions(argc, argv, &options, &error)) {
    case OptionsResult::kHelp:
      std::fputs(HostUsage(), stdout);
      return 0;
    case OptionsResult::kVersion:
      std::printf("qnhttpd %s\n", kProductVersion);
      return 0;
    case OptionsResult::kError:
      std::fprintf(stderr, "qnhttpd: %s\n%s", error.c_str(), HostUsage());
      return 2;
    case OptionsResult::kRun:
      break;
  }
  // Before any thread: the zone is read by every request's time formatting.
  tz::SetupProcessTimeZone();
  if (!options.checkInstallDir.empty()) return CheckInstall(options.checkInstallDir);
  // A page of a few hundred KB to some MB (the list of a large mailbox) is
  // built, copied and freed by every request. Left to the defaults, or below
  // the page's size, each thread's heap hands such blocks back to the kernel
  // at once and the next request faults every page in again: a cost that
  // grows faster than the page. Blocks from 16 MB on are mapped on their own
  // and go back when freed, though: a large request body (up to --max-body)
  // would otherwise stay resident in the heap of each thread that once read
  // one, as a thread's heap keeps what it frees below the trim threshold.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  std::string installDir;
  if (!FindInstallFolder(options, &installDir)) return 1;
  WarnOfMissingFiles(installDir);
  sigset_t stopSignals = BlockStopSignals();
  RaiseDescriptorLimit();

  ModuleTable modules;
  std::string moduleDir = options.moduleDir.empty() ? DefaultModuleDir() : options.moduleDir;
  if (!modules.Load(moduleDir, &error)) {
    std::fprintf(stderr, "qnhttpd: %s\n", error.c_str());
    return 1;
  }
  for (const auto& m : modules.Modules()) {
    std::fprintf(stderr, "qnhttpd: loaded %s (%s, version %u.%u)\n", m->Name().c_str(),
                 m->Description().c_str(), m->Version() >> 16, m->Version() & 0xFFFF);
  }
  return Serve(options, installDir, modules, stopSignals);
}
