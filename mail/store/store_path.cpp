/*
 * Resolves a path to an absolute disk path, following links as far as the path exists, and
 * compares resolved paths for containment and sameness. ResolveStorePath walks the components in
 * order and resolves each existing one with realpath. Once a component is missing, the remaining
 * names are kept as they stand, so a path to a file not yet made still resolves. An empty result
 * means failure, and both comparisons return FALSE on it.
 */
#include "mail/store/store_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/file_system.h"

namespace {

std::vector<std::string> SplitDiskPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string::npos ? path.size() : slash;
    // Empty components are dropped: "//a///b/" gives "a" and "b".
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

std::string Child(const std::string& folder, const std::string& name) {
  // At the root the slash is not doubled: "/" and "x" give "/x".
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

std::string ResolveStorePath(const char* path) {
  std::string disk = fsys::ToDiskPath(path);
  if (disk.empty()) return std::string();
  if (disk[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    disk = std::string(cwd) + "/" + disk;
  }
  // The existing part is resolved by the system (links and ".." as the system
  // sees them); below the first missing component only names remain.
  std::string resolved = "/";
  bool missing = false;
  for (const std::string& part : SplitDiskPath(disk)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." above the root fails instead of staying at "/".
      if (resolved == "/") return std::string();
      // Drops the last component: "/a" becomes "/" and "/a/b" becomes "/a". Because resolved is
      // already real, this is the real parent.
      resolved.erase(resolved.rfind('/') == 0 ? 1 : resolved.rfind('/'));
      continue;
    }
    std::string next = Child(resolved, part);
    struct stat st;
    // After the first missing component, later names are not looked up, even where one exists.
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

BOOL IsPathInside(const char* path, const char* folder) {
  std::string file = ResolveStorePath(path);
  std::string base = ResolveStorePath(folder);
  if (file.empty() || base.empty()) return FALSE;
  // The trailing slash keeps "/a/bc" from counting as inside "/a/b". The folder itself is not
  // inside, since the file must be longer than base.
  if (base != "/") base += "/";
  return file.size() > base.size() && file.compare(0, base.size(), base) == 0;
}

BOOL IsSamePath(const char* a, const char* b) {
  std::string first = ResolveStorePath(a);
  return !first.empty() && first == ResolveStorePath(b);
}
