// A flock on a lock file of a user's folder (made on first use). The lock is
// on a regular file opened for writing, never on the folder itself: NFS
// emulates flock by byte-range locks, which take neither a folder nor an
// exclusive lock on a descriptor opened read-only, and the installation
// folder may be shared by several machines over such a file system.
#pragma once
#include <memory>

#include "platform/file_lock.h"

class CUserFolderLock {
 public:
  // Waits for the lock; IsLocked is false when the folder does not exist or
  // the lock file cannot be made or locked.
  CUserFolderLock(const char* userFolder, const char* fileName, CFileLock::Mode mode);
  ~CUserFolderLock();
  CUserFolderLock(const CUserFolderLock&) = delete;
  CUserFolderLock& operator=(const CUserFolderLock&) = delete;

  bool IsLocked() const { return m_lock->IsLocked(); }

 private:
  std::unique_ptr<CLockFile> m_lock;
};
