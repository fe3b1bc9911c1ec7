// File copy of the file layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"

namespace {

bool CopyBytes(int from, int to) {
  char block[65536];
  for (;;) {
    ssize_t n = read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t put = write(to, block + done, size_t(n - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

// The temporary file becomes the target: linked when it must not replace
// anything, renamed over the target otherwise.
bool PlaceFile(const std::string& temp, const std::string& target, bool failIfExists) {
  if (!failIfExists) return rename(temp.c_str(), target.c_str()) == 0;
  bool placed = link(temp.c_str(), target.c_str()) == 0;
  unlink(temp.c_str());
  return placed;
}

}  // namespace

namespace fsys {

BOOL CopyFile(const char* from, const char* to, bool failIfExists, Visibility visibility) {
  std::string source = ToDiskPath(from);
  std::string target = ToDiskPath(to);
  if (source.empty() || target.empty() || source == target) return FALSE;
  FileDescriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (in.Get() < 0 || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  std::string temp = target + ".XXXXXX";
  FileDescriptor out(mkostemp(&temp[0], O_CLOEXEC));
  if (out.Get() < 0) return FALSE;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  bool copied = fchmod(out.Get(), FileMode(visibility)) == 0 && CopyBytes(in.Get(), out.Get()) &&
                futimens(out.Get(), times) == 0;
  if (!copied) {
    unlink(temp.c_str());
    return FALSE;
  }
  return PlaceFile(temp, target, failIfExists) ? TRUE : FALSE;
}

}  // namespace fsys
