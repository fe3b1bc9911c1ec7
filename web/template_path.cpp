#include "web/template_path.h"

#include <string>

#include "base/path_utils.h"
#include "platform/confined_path.h"

namespace {

// The file on disk, links followed, when it lies inside the folder there: a
// link inside the folder that leads out of it is outside. Empty otherwise.
std::string InsideOnDisk(const CString& file, const CString& folder) {
  std::string realFile = confined::RealPathOf(file);
  std::string realFolder = confined::RealPathOf(folder);
  if (realFile.empty() || !confined::IsBelow(realFile, realFolder)) return std::string();
  return realFile;
}

}  // namespace

std::string TemplateFileOnDisk(const char* folder, const char* name) {
  confined::Components folderParts, fileParts;
  CString joined = JoinPath(folder, name);
  if (!confined::Normalise(folder, folderParts) || !confined::Normalise(joined, fileParts)) {
    return std::string();
  }
  CString file = confined::JoinAbsolute(fileParts);
  if (file.GetLength() > kMaxTemplatePath || !confined::IsBelow(fileParts, folderParts)) {
    return std::string();
  }
  return InsideOnDisk(file, confined::JoinAbsolute(folderParts));
}
