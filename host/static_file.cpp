#include "host/static_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// dir/name when it exists, else the first entry of dir, in name order, that
// equals name ignoring ASCII case; "" when there is none. *link tells whether
// the entry is a symbolic link.
std::string FindComponent(const std::string& dir, const std::string& name, bool* link) {
  std::string exact = dir + "/" + name;
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) {
    *link = S_ISLNK(st.st_mode);
    return exact;
  }
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return std::string();
  std::string best;
  while (dirent* e = readdir(d.get())) {
    if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
    if (best.empty() || best.compare(e->d_name) > 0) best = e->d_name;
  }
  if (best.empty()) return std::string();
  std::string found = dir + "/" + best;
  *link = lstat(found.c_str(), &st) != 0 || S_ISLNK(st.st_mode);
  return found;
}

// Follows names down from dir; *links is set when any of them is a link.
std::string Walk(std::string dir, const std::vector<std::string>& names, bool* links) {
  for (const std::string& n : names) {
    bool link = false;
    dir = FindComponent(dir, n, &link);
    if (dir.empty()) break;
    *links = *links || link;
  }
  return dir;
}

bool Inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

std::string ResolvedPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Names hold no "." or ".." (the request target is refused before), so a
// path walked without meeting a link stays where it was walked; only one
// that met a link is resolved and checked.
bool OpenStaticFile(const std::string& installDir, const StaticRoute& route, FileDescriptor* file,
                    uint64_t* size) {
  bool links = false;
  std::string folder = Walk(installDir, route.root, &links);
  std::string path = folder.empty() ? folder : Walk(folder, route.rest, &links);
  if (path.empty()) return false;
  if (links) {
    folder = ResolvedPath(folder);
    path = ResolvedPath(path);
    if (folder.empty() || !Inside(folder, installDir) || !Inside(path, folder)) return false;
  }
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<uint64_t>(st.st_size);
  file->Reset(fd.Release());
  return true;
}
