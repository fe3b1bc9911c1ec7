#include "web/template_path.h"

#include <string>

#include "base/path_utils.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

namespace {

// The file on disk, links followed, when it lies inside the folder there: a
// link inside the folder that leads out of it is outside. Empty otherwise.
std::string InsideOnDisk(const CString& file, const CString& folder) {
  std::string realFile = confined::RealPathOf(file);
  std::string realFolder = confined::RealPathOf(folder);
  if (realFile.empty() || !confined::IsBelow(realFile, realFolder)) return std::string();
  return realFile;
}

// The name joined to the folder, "." and ".." resolved, when it lies below
// the folder as a path and is not too long; false otherwise.
bool JoinBelow(const char* folder, const char* name, CString& file, CString& top) {
  confined::Components folderParts, fileParts;
  CString joined = JoinPath(folder, name);
  if (!confined::Normalise(folder, folderParts) || !confined::Normalise(joined, fileParts)) {
    return false;
  }
  file = confined::JoinAbsolute(fileParts);
  top = confined::JoinAbsolute(folderParts);
  return file.GetLength() <= kMaxTemplatePath && confined::IsBelow(fileParts, folderParts);
}

}  // namespace

std::string TemplateFileOnDisk(const char* folder, const char* name) {
  CString file, top;
  return JoinBelow(folder, name, file, top) ? InsideOnDisk(file, top) : std::string();
}

bool OpenTemplateFile(const char* folder, const char* name, std::string& path, FileDescriptor* fd,
                      FileVersion* version) {
  CString file, top;
  if (!JoinBelow(folder, name, file, top)) return false;
  // Plain names below the folder need no resolving of either by name.
  if (confined::OpenPlainlyInside(file, top, fd, version)) {
    path = fsys::LiteralDiskPath(file);
    return true;
  }
  path = InsideOnDisk(file, top);
  return !path.empty() && confined::OpenRegularFileWithVersion(path, fd, version);
}
