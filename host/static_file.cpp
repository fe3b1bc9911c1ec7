#include "host/static_file.h"

#include "platform/confined_path.h"

// Names hold no "." or ".." (the request target is refused before), so a
// path walked without meeting a link stays where it was walked; only one
// that met a link is resolved and checked. The usual request names every
// folder as it is spelled on disk and meets no link: that one opens in a
// single step instead of a look-up per name.
bool OpenStaticFile(const std::string& installDir, int installFd, const StaticRoute& route,
                    FileDescriptor* file, uint64_t* size) {
  confined::Components names = route.root;
  names.insert(names.end(), route.rest.begin(), route.rest.end());
  if (confined::OpenPlainBelow(installFd, names, file, size)) return true;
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
