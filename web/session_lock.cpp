/*
 * Locks the user's folder itself, opened as a directory, in the given mode; an empty disk path
 * locks nothing.
 */
#include "web/session_lock.h"

#include <fcntl.h>

#include <string>

#include "platform/file_system.h"

CSessionLock::CSessionLock(const char* userFolder, CFileLock::Mode mode) {
  std::string path = fsys::ToDiskPath(userFolder);
  if (path.empty()) return;
  m_fd.Reset(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  m_lock.Lock(m_fd.Get(), mode);
}

CSessionLock::~CSessionLock() = default;
