/*
 * Lock and TryLock turn the mode into a flock operation and go through Take, which drops any lock
 * this object holds and records the descriptor only once flock succeeds. CLockFile creates or
 * opens its file and locks it only when it is a regular file.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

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
    // EWOULDBLOCK comes only with LOCK_NB; EINTR from a signal retries.
    if (errno == EWOULDBLOCK) return Result::kBusy;
    if (errno != EINTR) return Result::kFailed;
  }
}

CLockFile::CLockFile(const std::string& diskPath, CFileLock::Mode mode) {
  if (diskPath.empty()) return;
  m_fd.Reset(open(diskPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  struct stat st;
  if (m_fd.Get() < 0 || fstat(m_fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  m_lock.Lock(m_fd.Get(), mode);
}
