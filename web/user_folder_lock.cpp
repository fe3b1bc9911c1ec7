#include "web/user_folder_lock.h"

#include <fcntl.h>

#include <string>

#include "base/path_utils.h"
#include "platform/file_system.h"

CUserFolderLock::CUserFolderLock(const char* userFolder, const char* fileName,
                                 CFileLock::Mode mode) {
  if (!userFolder || !*userFolder) return;
  const std::string path = fsys::ToDiskPath(JoinPath(userFolder, fileName));
  if (path.empty()) return;
  // No O_CREAT of the folder: a user without a folder has nothing to lock.
  m_fd.Reset(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (m_fd.Get() >= 0) m_lock.Lock(m_fd.Get(), mode);
}

CUserFolderLock::~CUserFolderLock() = default;
