// The per-user lock of the mail store: from the moment a request opens a
// user's store until it has ended the mail-server session, no other request
// of that user, in this process or on another machine over the same shared
// folder, reads or rewrites the user's mailboxes. Without it two requests
// can both take in the same POP message, or each rewrite an index and lose
// the other's entry. A request that only reads what the store saved (a saved
// list) shares it with other such requests; one that may write holds it
// alone. Taken before the session lock whenever both are held.
//
// Requests that share the store lock may still rewrite a file they all read
// (the saved list's read marks): each holds the store's write lock alone
// while it reads and rewrites such a file. A holder of the exclusive store
// lock needs no write lock, for no sharer runs beside it.
#pragma once
#include "web/user_folder_lock.h"

class CStoreLock : public CUserFolderLock {
 public:
  static constexpr const char* kFileName = "$_store_$.lck";

  // IsLocked is false when the user's folder does not exist yet (a first
  // login, with no mailbox to protect).
  explicit CStoreLock(const char* userFolder, CFileLock::Mode mode = CFileLock::Mode::kExclusive)
      : CUserFolderLock(userFolder, kFileName, mode) {}
};

class CStoreWriteLock : public CUserFolderLock {
 public:
  static constexpr const char* kFileName = "$_store_write_$.lck";

  // Taken only while the shared store lock is held.
  explicit CStoreWriteLock(const char* userFolder)
      : CUserFolderLock(userFolder, kFileName, CFileLock::Mode::kExclusive) {}
};
