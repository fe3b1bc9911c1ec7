/*
 * Starts child processes through posix_spawn with stdin from a file, stdout to a file, stderr
 * joined to stdout, and the test's environment plus overrides. WaitForExit blocks, retrying when
 * interrupted. HasExited polls without blocking. StopProcess sends SIGTERM, polls every 20 ms
 * until graceMs passes, then sends SIGKILL and waits. Each of them reaps the child, so a pid must
 * not be waited on again once one of them has reported its end.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

// The text before the first '=', or the whole entry when there is none.
std::string EnvName(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// The test's environment with the given entries put in place.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& setEnv) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const std::string& set : setEnv) replaced = replaced || EnvName(set) == EnvName(*e);
    if (!replaced) entries.push_back(*e);
  }
  entries.insert(entries.end(), setEnv.begin(), setEnv.end());
  return entries;
}

// Returns a null-terminated array for posix_spawn. The pointers live only as long as texts, which
// is why SpawnProcess keeps environment as a named local until the spawn.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& stdinPath,
                   const std::string& outputPath, const std::vector<std::string>& setEnv,
                   const std::string& workingFolder) {
  if (argv.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(),
                                   O_RDONLY, 0);
  const char* out = outputPath.empty() ? "/dev/null" : outputPath.c_str();
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Added after fd 1 is opened, so stderr shares the output file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!workingFolder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  }
  const std::vector<std::string> environment = ChildEnvironment(setEnv);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(environment);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so args[0] must be a full path. Any nonzero result becomes
  // -1.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasExited(pid_t pid) {
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  // A child reaped already must not be signalled: its pid may be another's now.
  return done == pid || (done < 0 && errno == ECHILD);
}

void StopProcess(pid_t pid, int graceMs) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (!HasExited(pid)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      WaitForExit(pid);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
