// Existence tests, delete, rename and folder calls of the file layer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/cp932.h"
#include "platform/file_system.h"

namespace {

// Deeper folders are left in place rather than holding a descriptor per level.
constexpr int kMaxTreeDepth = 128;

bool StatPath(const char* path, struct stat* st, fsys::LastName last = fsys::LastName::kAnyCase) {
  return fsys::AsWrittenFirst(
      path, [st](const std::string& disk) { return stat(disk.c_str(), st) == 0; }, last);
}

// The disk path of "to" with its last component spelled as given.
std::string LiteralTarget(const char* to) {
  bool absolute = false;
  std::vector<std::string> parts = fsys::SplitPath(to, &absolute);
  if (parts.empty()) return std::string();
  std::string folder = absolute ? "/" : "";
  for (size_t i = 0; i + 1 < parts.size(); ++i) folder += parts[i] + "/";
  std::string parent = fsys::ToDiskPath(folder.c_str());
  if (!parent.empty() && parent.back() != '/') parent += '/';
  return parent + cp932::ToUtf8(parts.back());
}

bool MoveNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: check, then move.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

std::vector<std::string> ReadNames(DIR* dir) {
  std::vector<std::string> names;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

// Removes what the folder open as fd holds; takes ownership of fd. Every
// descent opens with O_NOFOLLOW, so a link is unlinked and never entered, even
// when it replaces a folder between the test and the descent.
void EmptyFolder(int fd, int depth) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  for (const std::string& name : ReadNames(dir)) {
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      unlinkat(fd, name.c_str(), 0);
      continue;
    }
    if (depth < kMaxTreeDepth) {
      int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) EmptyFolder(sub, depth + 1);
    }
    unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
  closedir(dir);
}

}  // namespace

namespace fsys {

bool Exists(const char* path) {
  struct stat st;
  return StatPath(path, &st);
}

bool IsDirectory(const char* path) {
  struct stat st;
  return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

bool IsFile(const char* path, LastName last) {
  struct stat st;
  return StatPath(path, &st, last) && S_ISREG(st.st_mode);
}

bool GetFileStatus(const char* path, int64_t* size, time_t* modified) {
  struct stat st;
  if (!StatPath(path, &st)) return false;
  if (size) *size = st.st_size;
  if (modified) *modified = st.st_mtime;
  return true;
}

bool RemoveFile(const char* path) {
  std::string disk = ToDiskPath(path);
  return !disk.empty() && unlink(disk.c_str()) == 0;
}

bool Rename(const char* from, const char* to) {
  std::string source = ToDiskPath(from);
  std::string target = ToDiskPath(to);
  if (source.empty() || target.empty()) return false;
  if (target == source) {
    // The target resolved to the source itself: a change of letter case only.
    target = LiteralTarget(to);
    if (target == source) return false;
  }
  return MoveNoReplace(source, target);
}

bool RenameReplacing(const char* from, const char* to) {
  std::string source = ToDiskPath(from);
  std::string target = ToDiskPath(to);
  return !source.empty() && !target.empty() && rename(source.c_str(), target.c_str()) == 0;
}

bool MakeDirectory(const char* path, Visibility visibility) {
  std::string disk = ToDiskPath(path);
  return !disk.empty() && mkdir(disk.c_str(), FolderMode(visibility)) == 0;
}

bool RemoveDirectory(const char* path) {
  std::string disk = ToDiskPath(path);
  return !disk.empty() && rmdir(disk.c_str()) == 0;
}

bool RemoveTree(const char* path) {
  std::string disk = ToDiskPath(path);
  if (disk.empty()) return false;
  int fd = open(disk.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  EmptyFolder(fd, 0);
  return rmdir(disk.c_str()) == 0;
}

}  // namespace fsys
