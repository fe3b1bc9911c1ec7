#include "web/user_folder_lock.h"

#include <string>

#include "base/path_utils.h"
#include "platform/file_system.h"

// No folder is made: a user without a folder has nothing to lock. A lock
// file is only ever made by its exact name, so the path as written is tried
// first; the letter case of the folders is searched for only when it fails.
CUserFolderLock::CUserFolderLock(const char* userFolder, const char* fileName,
                                 CFileLock::Mode mode) {
  if (!userFolder || !*userFolder) {
    m_lock = std::make_unique<CLockFile>(std::string(), mode);
    return;
  }
  const CString joined = JoinPath(userFolder, fileName);
  fsys::AsWrittenFirst(joined, [&](const std::string& disk) {
    m_lock = std::make_unique<CLockFile>(disk, mode);
    return m_lock->IsLocked();
  });
  if (!m_lock) m_lock = std::make_unique<CLockFile>(std::string(), mode);
}

CUserFolderLock::~CUserFolderLock() = default;
