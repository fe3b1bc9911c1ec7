/*
 * Holds an exclusive flock on a shared /tmp file, waiting while another process holds it; closing
 * the file releases the lock.
 */
#include "tests/support/reserved_ports_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ReservedPortsLock::ReservedPortsLock()
    : m_fd(open("/tmp/quorvane-test-reserved-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  if (m_fd >= 0) flock(m_fd, LOCK_EX);
}

ReservedPortsLock::~ReservedPortsLock() {
  if (m_fd >= 0) close(m_fd);
}
