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
  const std::string literal = fsys::LiteralDiskPath(joined);
  m_lock = std::make_unique<CLockFile>(literal, mode);
  if (m_lock->IsLocked()) return;
  const std::string disk = fsys::ToDiskPath(joined);
  if (disk != literal) m_lock = std::make_unique<CLockFile>(disk, mode);
}

CUserFolderLock::~CUserFolderLock() = default;
