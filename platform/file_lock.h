// CFileLock: a flock held on a descriptor for as long as the object lives.
// Every lock taken between processes (profiles, session records, logs) goes
// through it, so a signal never leaves a lock silently untaken.
#pragma once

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
