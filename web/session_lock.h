// The per-user lock of the session record: every read, check and rewrite of
// a user's access.ini happens under it, in whichever module or process, so a
// refresh cannot bring back a record that a logout deleted and two requests
// cannot leave a record mixing both.
#pragma once
#include "web/user_folder_lock.h"

class CSessionLock : public CUserFolderLock {
 public:
  static constexpr const char* kFileName = "$_session_$.lck";

  // Locks the user's record; IsLocked is false when the user's folder does
  // not exist or cannot be locked (then there is no record to protect either).
  CSessionLock(const char* userFolder, CFileLock::Mode mode)
      : CUserFolderLock(userFolder, kFileName, mode) {}
};
