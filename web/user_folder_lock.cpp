#include "web/user_folder_lock.h"

#include <string>

#include "base/path_utils.h"
#include "platform/file_system.h"

namespace {

// "" (nothing to lock) for a user without a folder name.
std::string LockFilePath(const char* userFolder, const char* fileName) {
  if (!userFolder || !*userFolder) return std::string();
  return fsys::ToDiskPath(JoinPath(userFolder, fileName));
}

}  // namespace

// No folder is made: a user without a folder has nothing to lock.
CUserFolderLock::CUserFolderLock(const char* userFolder, const char* fileName, CFileLock::Mode mode)
    : m_lock(LockFilePath(userFolder, fileName), mode) {}

CUserFolderLock::~CUserFolderLock() = default;
