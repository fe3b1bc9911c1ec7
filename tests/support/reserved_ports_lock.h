// Tests that bind the reserved ports 513 to 1023 run in separate processes
// at once under ctest; this lock makes them take turns.
#pragma once

class ReservedPortsLock {
 public:
  ReservedPortsLock();
  ~ReservedPortsLock();
  ReservedPortsLock(const ReservedPortsLock&) = delete;
  ReservedPortsLock& operator=(const ReservedPortsLock&) = delete;

 private:
  int m_fd;
};
