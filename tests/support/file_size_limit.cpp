/*
 * Forks a child that lowers its own file-size limit, runs the work and pipes the result text back;
 * the parent reads until the pipe closes, then reaps the child.
 */
#include "tests/support/file_size_limit.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

std::optional<std::string> RunWithFileSizeLimit(rlim_t limitBytes,
                                                const std::function<std::string()>& work) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    // Ignored so that a write past the limit fails with EFBIG instead of the signal killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limitBytes, limitBytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    const std::string text = work();
    _exit(fdio::WriteAll(pipeFds[1], text.data(), text.size()) ? 0 : 3);
  }
  // The parent must drop its write end, or ReadToEnd would never see end of file.
  close(pipeFds[1]);
  std::string text;
  const bool read = fdio::ReadToEnd(pipeFds[0], text);
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}
