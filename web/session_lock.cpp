#include "web/session_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"

CSessionLock::CSessionLock(const char* userFolder, Mode mode) {
  std::string path = fsys::ToDiskPath(userFolder);
  if (path.empty()) return;
  m_fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_fd < 0) return;
  int rc;
  do {
    rc = flock(m_fd, mode == kExclusive ? LOCK_EX : LOCK_SH);
  } while (rc != 0 && errno == EINTR);
  m_bLocked = rc == 0 ? TRUE : FALSE;
}

CSessionLock::~CSessionLock() {
  if (m_fd >= 0) close(m_fd);  // releases the lock
}
