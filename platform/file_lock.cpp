#include "platform/file_lock.h"

#include <sys/file.h>

#include <cerrno>

namespace {

int Operation(CFileLock::Mode mode) {
  return mode == CFileLock::Mode::kExclusive ? LOCK_EX : LOCK_SH;
}

}  // namespace

bool CFileLock::Lock(int fd, Mode mode) {
  return Take(fd, Operation(mode)) == Result::kLocked;
}

CFileLock::Result CFileLock::TryLock(int fd, Mode mode) {
  return Take(fd, Operation(mode) | LOCK_NB);
}

void CFileLock::Unlock() {
  if (m_fd >= 0) flock(m_fd, LOCK_UN);
  m_fd = -1;
}

CFileLock::Result CFileLock::Take(int fd, int operation) {
  Unlock();
  if (fd < 0) return Result::kFailed;
  for (;;) {
    if (flock(fd, operation) == 0) {
      m_fd = fd;
      return Result::kLocked;
    }
    if (errno == EWOULDBLOCK) return Result::kBusy;
    if (errno != EINTR) return Result::kFailed;
  }
}
