#include "platform/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>

FileVersion VersionOfStatus(const struct stat& st) {
  FileVersion version;
  version.device = uint64_t(st.st_dev);
  version.inode = uint64_t(st.st_ino);
  version.size = int64_t(st.st_size);
  version.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  version.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return version;
}

namespace {

// Far above any file system's time stamp tick.
constexpr int64_t kSettledNs = 1000000000;

}  // namespace

bool FileVersion::IsSettled() const {
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const int64_t nowNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  return nowNs - std::max(modifiedNs, changedNs) >= kSettledNs;
}

bool GetFileVersion(int fd, FileVersion& version) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  version = VersionOfStatus(st);
  return true;
}

namespace {

// The descriptor a name of this process's own open files ("/proc/self/fd/"
// and its number, as a memory file is passed on by name) stands for; -1 for
// any other name.
int OwnDescriptorNamed(const char* diskPath) {
  static const char kPrefix[] = "/proc/self/fd/";
  if (std::strncmp(diskPath, kPrefix, sizeof kPrefix - 1) != 0) return -1;
  const char* digits = diskPath + sizeof kPrefix - 1;
  int fd = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9' || p - digits >= 9) return -1;
    fd = fd * 10 + (*p - '0');
  }
  return *digits ? fd : -1;
}

}  // namespace

bool GetPathVersion(const char* diskPath, FileVersion& version) {
  struct stat st;
  if (!diskPath) return false;
  // The status of the open file itself, without a walk through /proc.
  const int own = OwnDescriptorNamed(diskPath);
  if (own >= 0 ? fstat(own, &st) != 0 : stat(diskPath, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return false;
  version = VersionOfStatus(st);
  return true;
}

bool GetEntryVersion(const char* diskPath, FileVersion& version) {
  struct stat st;
  if (!diskPath || lstat(diskPath, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  version = VersionOfStatus(st);
  return true;
}

bool GetVersionBelow(int folderFd, const char* relative, FileVersion& version) {
  struct stat st;
  if (folderFd < 0 || !relative || fstatat(folderFd, relative, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode)) {
    return false;
  }
  version = VersionOfStatus(st);
  return true;
}
