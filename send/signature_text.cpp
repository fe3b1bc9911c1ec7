#include "send/signature_text.h"

#include <strings.h>

#include <string>
#include <vector>

#include "base/common_information.h"
#include "base/file_reader.h"
#include "base/name_validator.h"
#include "base/path_utils.h"
#include "base/text_file.h"
#include "base/user_profile.h"
#include "platform/confined_path.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

// Signatures are the text files a user keeps in the folder; what the system
// writes there (session record, settings, books, caches, mail) is never one.
const char kSignatureExtension[] = ".txt";
const char* const kSystemFolders[] = {"cache", "addrbook", "htmlform", "template"};

bool HasSignatureExtension(const std::string& name) {
  const size_t n = sizeof kSignatureExtension - 1;
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, kSignatureExtension) == 0;
}

// The entry's path inside the user's folder; false for an entry that
// cannot lie there or names no signature file.
bool SignaturePath(const CString& userFolder, const CString& entry, CString& path) {
  bool absolute = false;
  std::vector<std::string> parts = fsys::SplitPath(entry, &absolute);
  if (absolute || parts.empty() || !confined::HasNoDotComponent(entry)) return false;
  for (const std::string& part : parts) {
    if (part.find(':') != std::string::npos) return false;  // a drive
  }
  if (!HasSignatureExtension(parts.back())) return false;
  path = JoinPath(userFolder, entry);
  return true;
}

// Links resolved, so no link or other letter case leads into one.
bool InSystemFolder(const CString& userFolder, const CString& path) {
  for (const char* folder : kSystemFolders) {
    if (IsPathInside(path, JoinPath(userFolder, folder))) return true;
  }
  return false;
}

// The signature file, open at its start; false when there is none to use.
bool OpenSignature(const CCommonInformation& information, const char* userName,
                   const CString& entry, CFile& file) {
  if (!IsValidName(userName, NameKind::kUser)) return false;
  CString userFolder, path;
  information.MakePath("users", userName, nullptr, nullptr, userFolder);
  if (!SignaturePath(userFolder, entry, path) || InSystemFolder(userFolder, path)) return false;
  FileDescriptor fd;
  if (!OpenFileInside(path, userFolder, &fd)) return false;
  file.Adopt(&fd);
  return !IsBinaryFile(file);
}

}  // namespace

void AppendSignature(const CCommonInformation& information, const char* userName,
                     const CUserProfile& settings, int index, CString& text) {
  const CStringList& entries = settings.GetSignature();
  if (index < 0 || index >= entries.GetCount()) return;
  const CString& entry = entries.GetAt(index);
  CFile file;
  if (entry.IsEmpty() || !OpenSignature(information, userName, entry, file)) return;
  if (!text.IsEmpty()) text += "\n";
  CFileReader reader(file);
  CString line;
  while (reader.ReadLine(line)) text += line + "\n";
}
