#include "web/template_path.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/path_utils.h"
#include "platform/cp932.h"
#include "platform/file_system.h"

namespace {

typedef std::vector<std::string> Components;

// The working folder's components, for a relative path.
Components CurrentFolder() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return Components();
  bool absolute = false;
  return fsys::SplitPath(cp932::FromUtf8(buffer).c_str(), &absolute);
}

bool Normalise(const char* path, Components& out) {
  bool absolute = false;
  Components raw = fsys::SplitPath(path, &absolute);
  out = absolute ? Components() : CurrentFolder();
  for (const std::string& part : raw) {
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

CString Join(const Components& parts) {
  std::string text;
  for (const std::string& part : parts) text += "/" + part;
  return CString(text.empty() ? std::string("/") : text);
}

bool IsInside(const Components& file, const Components& folder) {
  if (file.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (file[i] != folder[i]) return false;
  }
  return true;
}

// The path on disk with every link resolved; empty when it does not exist.
std::string RealDiskPath(const CString& path) {
  std::string disk = fsys::ToDiskPath(path);
  char* real = disk.empty() ? nullptr : realpath(disk.c_str(), nullptr);
  if (!real) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

bool IsInsideOnDisk(const CString& file, const CString& folder) {
  std::string realFile = RealDiskPath(file);
  std::string realFolder = RealDiskPath(folder);
  if (realFile.empty() || realFolder.empty()) return false;
  if (realFolder != "/") realFolder += "/";
  return realFile.size() > realFolder.size() &&
         realFile.compare(0, realFolder.size(), realFolder) == 0;
}

}  // namespace

BOOL NormalisePath(const char* path, CString& normalised) {
  Components parts;
  if (!Normalise(path, parts)) return FALSE;
  normalised = Join(parts);
  return TRUE;
}

BOOL ResolveTemplatePath(const char* folder, const char* name, CString& path) {
  Components folderParts, fileParts;
  CString joined = JoinPath(folder, name);
  if (!Normalise(folder, folderParts) || !Normalise(joined, fileParts)) return FALSE;
  CString file = Join(fileParts);
  if (file.GetLength() > kMaxTemplatePath || !IsInside(fileParts, folderParts)) return FALSE;
  if (!IsInsideOnDisk(file, Join(folderParts))) return FALSE;
  path = file;
  return TRUE;
}
