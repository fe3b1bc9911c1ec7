// CFileLock: a flock held on a descriptor for as long as the object lives.
// Every lock taken between processes (profiles, session records, logs) goes
// through it, so a signal never leaves a lock silently untaken.
#pragma once
#include <string>

#include "platform/file_descriptor.h"

class CFileLock {
 public:
  enum class Mode { kShared, kExclusive };
  enum class Result { kLocked, kBusy, kFailed };

  CFileLock() = default;
  ~CFileLock() { Unlock(); }  // the descriptor itself stays open
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  // Waits for the lock on fd; false when it cannot be taken.
  bool Lock(int fd, Mode mode);
  // Takes the lock only when nobody holds a conflicting one.
  Result TryLock(int fd, Mode mode);
  void Unlock();
  bool IsLocked() const { return m_fd >= 0; }

 private:
  Result Take(int fd, int operation);

  int m_fd = -1;  // the descriptor locked, not owned
};

// CLockFile: a lock held on a file of its own, made when missing. The file is
// a regular file opened for writing, never a folder nor one opened only to
// read: an NFS client takes a flock as a lock on the whole file, which the
// server grants only on such a file.
class CLockFile {
 public:
  // Waits for the lock on the file at diskPath; IsLocked is false when the
  // file cannot be made, opened or locked (a link there is not followed).
  CLockFile(const std::string& diskPath, CFileLock::Mode mode);
  CLockFile(const CLockFile&) = delete;
  CLockFile& operator=(const CLockFile&) = delete;

  bool IsLocked() const { return m_lock.IsLocked(); }

 private:
  FileDescriptor m_fd;
  CFileLock m_lock;  // released before the descriptor closes
};
