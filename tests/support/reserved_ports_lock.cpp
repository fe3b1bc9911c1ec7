#include "tests/support/reserved_ports_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ReservedPortsLock::ReservedPortsLock()
    : fd_(open("/tmp/quorvane-test-reserved-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  if (fd_ >= 0) flock(fd_, LOCK_EX);
}

ReservedPortsLock::~ReservedPortsLock() {
  if (fd_ >= 0) close(fd_);
}
