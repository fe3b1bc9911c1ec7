#include "host/static_file.h"

#include "platform/confined_path.h"

// Names hold no "." or ".." (the request target is refused before), so a
// path walked without meeting a link stays where it was walked; only one
// that met a link is resolved and checked. The usual request names every
// folder as it is spelled on disk and meets no link: that one opens in a
// single step instead of a look-up per name.
bool OpenStaticFile(const std::string& installDir, int installFd, const StaticRoute& route,
                    FileDescriptor* file, uint64_t* size, bool* plain) {
  confined::Components names = route.root;
  names.insert(names.end(), route.rest.begin(), route.rest.end());
  const bool opened = confined::OpenPlainBelow(installFd, names, file, size);
  if (plain) *plain = opened;
  if (opened) return true;
  bool links = false;
  std::string folder = confined::WalkNames(installDir, route.root, &links);
  std::string path = folder.empty() ? folder : confined::WalkNames(folder, route.rest, &links);
  if (path.empty()) return false;
  if (links) {
    folder = confined::RealPath(folder);
    path = confined::RealPath(path);
    if (folder.empty() || !confined::IsBelow(folder, installDir) ||
        !confined::IsBelow(path, folder)) {
      return false;
    }
  }
  return confined::OpenRegularFile(path, file, size);
}

std::string StaticRelativePath(const StaticRoute& route) {
  std::string relative;
  for (const auto* names : {&route.root, &route.rest}) {
    for (const std::string& name : *names) {
      if (!relative.empty()) relative += '/';
      relative += name;
    }
  }
  return relative;
}
