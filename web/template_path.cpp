#include "web/template_path.h"

#include <string>

#include "base/path_utils.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

namespace {

// The file on disk, links followed, when it lies inside the folder there: a
// link inside the folder that leads out of it is outside. Empty otherwise.
std::string InsideOnDisk(const CString& file, const CString& folder) {
  std::string realFile = confined::RealPath(fsys::ToDiskPath(file));
  std::string realFolder = confined::RealPath(fsys::ToDiskPath(folder));
  if (realFile.empty() || !confined::IsBelow(realFile, realFolder)) return std::string();
  return realFile;
}

// Sets path to the normalised path of the template and gives the file on
// disk it leads to; empty, path untouched, when it is not inside the folder.
std::string Resolve(const char* folder, const char* name, CString& path) {
  confined::Components folderParts, fileParts;
  CString joined = JoinPath(folder, name);
  if (!confined::Normalise(folder, folderParts) || !confined::Normalise(joined, fileParts)) {
    return std::string();
  }
  CString file = confined::JoinAbsolute(fileParts);
  if (file.GetLength() > kMaxTemplatePath || !confined::IsBelow(fileParts, folderParts)) {
    return std::string();
  }
  std::string onDisk = InsideOnDisk(file, confined::JoinAbsolute(folderParts));
  if (!onDisk.empty()) path = file;
  return onDisk;
}

}  // namespace

bool NormalisePath(const char* path, CString& normalised) {
  confined::Components parts;
  if (!confined::Normalise(path, parts)) return false;
  normalised = confined::JoinAbsolute(parts);
  return true;
}

bool ResolveTemplatePath(const char* folder, const char* name, CString& path) {
  return !Resolve(folder, name, path).empty();
}

std::string TemplateFileOnDisk(const char* folder, const char* name) {
  CString path;
  return Resolve(folder, name, path);
}
