/*
 * Opens an unnamed temporary file with O_TMPFILE in TMPDIR, or in /tmp when that is unset or
 * empty. MappedFile maps a file read-only into memory and unmaps any earlier mapping before making
 * a new one.
 */
#include "platform/unnamed_file.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdlib>

bool OpenUnnamedFile(FileDescriptor* fd) {
  const char* folder = std::getenv("TMPDIR");
  if (!folder || !*folder) folder = "/tmp";
  int opened;
  do {
    opened = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (opened < 0 && errno == EINTR);
  fd->Reset(opened);
  return opened >= 0;
}

bool MappedFile::Map(int fd, size_t size) {
  Reset();
  // A zero size is refused, since mmap cannot map zero bytes.
  if (size == 0) return false;
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return false;
  m_data = static_cast<const unsigned char*>(data);
  m_size = size;
  return true;
}

void MappedFile::Reset() {
  if (m_data) munmap(const_cast<unsigned char*>(m_data), m_size);
  m_data = nullptr;
  m_size = 0;
}
