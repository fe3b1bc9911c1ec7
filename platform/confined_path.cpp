#include "platform/confined_path.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/cp932.h"
#include "platform/file_system.h"
#include "platform/file_version.h"

namespace {

bool IsDot(const std::string& part) {
  return part == "." || part == "..";
}

// The working folder's components, for a relative path.
confined::Components CurrentFolder() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return confined::Components();
  bool absolute = false;
  return fsys::SplitPath(cp932::FromUtf8(buffer).c_str(), &absolute);
}

confined::Components SplitDiskPath(const std::string& path) {
  confined::Components parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string AbsoluteDiskPath(const char* path) {
  std::string disk = fsys::ToDiskPath(path);
  if (disk.empty() || disk[0] == '/') return disk;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + disk : std::string();
}

// The kernel names what a descriptor opened through every link reached in
// one call, where realpath(3) asks for each component in turn.
std::string ResolvedByKernel(const std::string& diskPath) {
  FileDescriptor fd(open(diskPath.c_str(), O_PATH | O_CLOEXEC));
  if (fd.Get() < 0) return std::string();
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd.Get());
  char buffer[PATH_MAX];
  ssize_t n = readlink(link, buffer, sizeof buffer);
  if (n <= 0 || size_t(n) >= sizeof buffer || buffer[0] != '/') return std::string();
  std::string path(buffer, size_t(n));
  // A name removed meanwhile is reported with a suffix; realpath(3) decides.
  if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) return "";
  return path;
}

// The names of path after those of folder, in disk form, when path is the
// absolute folder followed by plain names (none "." or ".."), as written;
// false otherwise.
bool PlainNamesBelow(const char* path, const char* folder, confined::Components& below) {
  bool pathAbsolute = false, folderAbsolute = false;
  const confined::Components names = fsys::SplitPath(path, &pathAbsolute);
  const confined::Components top = fsys::SplitPath(folder, &folderAbsolute);
  if (!pathAbsolute || !folderAbsolute || names.size() <= top.size() ||
      !std::equal(top.begin(), top.end(), names.begin())) {
    return false;
  }
  below.clear();
  for (size_t i = top.size(); i < names.size(); ++i) {
    if (IsDot(names[i])) return false;
    below.push_back(cp932::ToUtf8(names[i]));
  }
  return true;
}

// The folder as written, links followed, for a lookup below it.
FileDescriptor OpenFolderAsWritten(const char* folder) {
  return FileDescriptor(
      open(fsys::LiteralDiskPath(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Opens what relative leads to below an open folder, refusing any link on
// the way and any step out of it: what opens is what a walk of plain names
// without links finds, strictly inside the folder.
FileDescriptor OpenBeneath(int folderFd, const std::string& relative, uint64_t flags) {
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return FileDescriptor(
      static_cast<int>(syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how)));
}

std::string JoinNames(const confined::Components& names) {
  std::string relative;
  for (const std::string& name : names) {
    if (!relative.empty()) relative += '/';
    relative += name;
  }
  return relative;
}

// The folder as written and one plain name below it, for a lookup that does
// not follow that name when it is a link: only the last name could then step
// out of the folder or through a link, so that lookup finds what one below
// the open folder would, in one call. Empty for more names than one.
std::string OneNameBelow(const char* folder, const confined::Components& names) {
  if (names.size() != 1 || names[0].empty() || IsDot(names[0]) ||
      names[0].find('/') != std::string::npos) {
    return std::string();
  }
  const std::string top = fsys::LiteralDiskPath(folder);
  return top.empty() ? top : Child(top, names[0]);
}

// Whether path is found below folder exactly as written, through no link
// after the folder: then, whatever links lead to the folder, the resolved
// path is the resolved folder and those names, strictly inside it. The
// kernel checks it in one lookup, where resolving both by name takes two
// descriptors and two reads of their names. false leaves it undecided.
bool IsPlainlyInside(const char* path, const char* folder) {
  confined::Components names;
  if (!PlainNamesBelow(path, folder, names)) return false;
  const std::string one = OneNameBelow(folder, names);
  struct stat st;
  if (!one.empty()) return lstat(one.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
  FileDescriptor top = OpenFolderAsWritten(folder);
  return top.Get() >= 0 && OpenBeneath(top.Get(), JoinNames(names), O_PATH).Get() >= 0;
}

}  // namespace

namespace confined {

bool AppendNormalised(const Components& parts, Components& out) {
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (out.empty()) return false;
      out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  return true;
}

bool Normalise(const char* path, Components& out) {
  bool absolute = false;
  Components raw = fsys::SplitPath(path, &absolute);
  out = absolute ? Components() : CurrentFolder();
  return AppendNormalised(raw, out);
}

CString JoinAbsolute(const Components& parts) {
  std::string text;
  for (const std::string& part : parts) text += "/" + part;
  return CString(text.empty() ? std::string("/") : text);
}

bool HasNoDotComponent(const char* path) {
  bool absolute = false;
  for (const std::string& part : fsys::SplitPath(path, &absolute)) {
    if (IsDot(part)) return false;
  }
  return true;
}

std::string RealPath(const std::string& diskPath) {
  if (diskPath.empty()) return std::string();
  std::string resolved = ResolvedByKernel(diskPath);
  if (!resolved.empty()) return resolved;
  char* real = realpath(diskPath.c_str(), nullptr);
  if (!real) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

bool IsBelow(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::string prefix = folder == "/" ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

bool IsBelow(const Components& path, const Components& folder) {
  if (path.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (path[i] != folder[i]) return false;
  }
  return true;
}

std::string RealPathOf(const char* path) {
  const std::string literal = fsys::LiteralDiskPath(path);
  if (literal.empty()) return std::string();
  std::string resolved = ResolvedByKernel(literal);
  return resolved.empty() ? RealPath(fsys::ToDiskPath(path)) : resolved;
}

std::string ResolveOnDisk(const char* path) {
  // Present as written and without "..": the kernel resolves it in one go,
  // with no search for the letter case of its names.
  const std::string literal = fsys::LiteralDiskPath(path);
  const Components literalParts = SplitDiskPath(literal);
  if (!literal.empty() &&
      std::find(literalParts.begin(), literalParts.end(), "..") == literalParts.end()) {
    std::string resolved = ResolvedByKernel(literal);
    if (!resolved.empty()) return resolved;
  }
  std::string disk = AbsoluteDiskPath(path);
  if (disk.empty()) return std::string();
  Components parts = SplitDiskPath(disk);
  // A path that exists whole needs one call. Not with "..": the loop below
  // refuses ".." at the root, where the system would stay there.
  if (std::find(parts.begin(), parts.end(), "..") == parts.end()) {
    std::string real = RealPath(disk);
    if (!real.empty()) return real;
  }
  // The existing part is resolved by the system (links and ".." as the system
  // sees them); below the first missing component only names remain.
  std::string resolved = "/";
  bool missing = false;
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (resolved == "/") return std::string();
      resolved.erase(resolved.rfind('/') == 0 ? 1 : resolved.rfind('/'));
      continue;
    }
    std::string next = Child(resolved, part);
    struct stat st;
    if (!missing && lstat(next.c_str(), &st) == 0) {
      next = RealPath(next);
      if (next.empty()) return std::string();
    } else {
      missing = true;
    }
    resolved = next;
  }
  return resolved;
}

std::string WalkNames(std::string folder, const Components& names, bool* metLink) {
  for (const std::string& name : names) {
    std::string found;
    bool isLink = false;
    if (!fsys::FindEntry(folder, name, &found, &isLink)) return std::string();
    folder = Child(folder, found);
    *metLink = *metLink || isLink;
  }
  return folder;
}

bool OpenRegularFile(const std::string& diskPath, FileDescriptor* file, uint64_t* size) {
  FileVersion version;
  if (!OpenRegularFileWithVersion(diskPath, file, &version)) return false;
  if (size) *size = static_cast<uint64_t>(version.size);
  return true;
}

bool OpenRegularFileWithVersion(const std::string& diskPath, FileDescriptor* file,
                                FileVersion* version) {
  FileDescriptor fd(open(diskPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *version = VersionOfStatus(st);
  file->Reset(fd.Release());
  return true;
}

bool OpenPlainBelow(int folderFd, const Components& names, FileDescriptor* file, uint64_t* size) {
  FileVersion version;
  if (!OpenPlainBelowWithVersion(folderFd, names, file, &version)) return false;
  if (size) *size = static_cast<uint64_t>(version.size);
  return true;
}

bool OpenPlainBelowWithVersion(int folderFd, const Components& names, FileDescriptor* file,
                               FileVersion* version) {
  if (folderFd < 0 || names.empty()) return false;
  for (const std::string& name : names) {
    if (name.empty() || IsDot(name) || name.find('/') != std::string::npos) return false;
  }
  FileDescriptor fd = OpenBeneath(folderFd, JoinNames(names), O_RDONLY | O_NOFOLLOW);
  struct stat st;
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *version = VersionOfStatus(st);
  file->Reset(fd.Release());
  return true;
}

bool OpenPlainlyInside(const char* path, const char* folder, FileDescriptor* file,
                       FileVersion* version) {
  Components names;
  if (!PlainNamesBelow(path, folder, names)) return false;
  const std::string one = OneNameBelow(folder, names);
  if (!one.empty()) return OpenRegularFileWithVersion(one, file, version);
  FileDescriptor top = OpenFolderAsWritten(folder);
  return top.Get() >= 0 && OpenPlainBelowWithVersion(top.Get(), names, file, version);
}

}  // namespace confined

bool IsPathInside(const char* path, const char* folder) {
  if (IsPlainlyInside(path, folder)) return true;
  std::string file = confined::ResolveOnDisk(path);
  return !file.empty() && confined::IsBelow(file, confined::ResolveOnDisk(folder));
}

bool IsDirectoryInside(const char* path, const char* folder) {
  confined::Components names;
  if (PlainNamesBelow(path, folder, names)) {
    const std::string one = OneNameBelow(folder, names);
    struct stat st;
    if (!one.empty() && lstat(one.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  }
  return fsys::IsDirectory(path) && IsPathInside(path, folder);
}

bool IsSamePath(const char* a, const char* b) {
  std::string first = confined::ResolveOnDisk(a);
  return !first.empty() && first == confined::ResolveOnDisk(b);
}

bool OpenFileInside(const char* path, const char* folder, FileDescriptor* file) {
  std::string disk = confined::ResolveOnDisk(path);
  if (disk.empty() || !confined::IsBelow(disk, confined::ResolveOnDisk(folder))) return false;
  return confined::OpenRegularFile(disk, file, nullptr);
}
