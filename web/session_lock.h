// The per-user lock of the session record: every read, check and rewrite of
// a user's access.ini happens under it, in whichever module or process, so a
// refresh cannot bring back a record that a logout deleted and two requests
// cannot leave a record mixing both. It is a flock on the user's folder.
#pragma once
#include "platform/file_descriptor.h"
#include "platform/file_lock.h"
#include "platform/types.h"

class CSessionLock {
 public:
  // Locks the folder; IsLocked is false when it does not exist or cannot be
  // locked (then there is no record to protect either).
  CSessionLock(const char* userFolder, CFileLock::Mode mode);
  ~CSessionLock();
  CSessionLock(const CSessionLock&) = delete;
  CSessionLock& operator=(const CSessionLock&) = delete;

  bool IsLocked() const { return m_lock.IsLocked(); }

 private:
  FileDescriptor m_fd;
  CFileLock m_lock;  // released before the descriptor closes
};
