/*
 * Wraps read and write on a POSIX descriptor in loops, so an interrupted call or a short count is
 * retried rather than taken as the result. ReadSome is the single retrying read; ReadFull,
 * ReadToEnd and CopyToEnd repeat it, and CopyToEnd pairs it with WriteAll.
 */
#include "platform/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

namespace fdio {

ssize_t ReadSome(int fd, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    // Only EINTR repeats the read; any other error gives -1 and leaves errno as read set it.
    if (n >= 0 || errno != EINTR) return n < 0 ? -1 : n;
  }
}

ssize_t ReadFull(int fd, void* buffer, size_t size) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ReadSome(fd, out + done, size - done);
    if (n < 0) return -1;
    // At the end of input the short count is returned, so callers must compare it with size.
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

bool ReadToEnd(int fd, std::string& text) {
  char block[64 * 1024];
  for (;;) {
    ssize_t n = ReadSome(fd, block, sizeof block);
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(block, size_t(n));
  }
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* in = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, in + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that stores nothing counts as failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool CopyToEnd(int from, int to) {
  char block[65536];
  for (;;) {
    ssize_t n = ReadSome(from, block, sizeof block);
    if (n <= 0) return n == 0;
    if (!WriteAll(to, block, size_t(n))) return false;
  }
}

}  // namespace fdio
