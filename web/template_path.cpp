#include "web/template_path.h"

#include <string>

#include "base/path_utils.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

namespace {

// Both resolved on disk, links followed: a link inside the folder that leads
// out of it is outside.
bool IsInsideOnDisk(const CString& file, const CString& folder) {
  std::string realFile = confined::RealPath(fsys::ToDiskPath(file));
  std::string realFolder = confined::RealPath(fsys::ToDiskPath(folder));
  return !realFile.empty() && confined::IsBelow(realFile, realFolder);
}

}  // namespace

bool NormalisePath(const char* path, CString& normalised) {
  confined::Components parts;
  if (!confined::Normalise(path, parts)) return false;
  normalised = confined::JoinAbsolute(parts);
  return true;
}

bool ResolveTemplatePath(const char* folder, const char* name, CString& path) {
  confined::Components folderParts, fileParts;
  CString joined = JoinPath(folder, name);
  if (!confined::Normalise(folder, folderParts) || !confined::Normalise(joined, fileParts)) {
    return false;
  }
  CString file = confined::JoinAbsolute(fileParts);
  if (file.GetLength() > kMaxTemplatePath || !confined::IsBelow(fileParts, folderParts)) {
    return false;
  }
  if (!IsInsideOnDisk(file, confined::JoinAbsolute(folderParts))) return false;
  path = file;
  return true;
}
