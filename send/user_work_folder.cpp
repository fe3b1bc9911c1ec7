#include "send/user_work_folder.h"

#include <cerrno>
#include <ctime>
#include <vector>

#include "base/common_information.h"
#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/name_validator.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "base/user_folder_name.h"
#include "base/write_failure.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"
#include "platform/unique_file.h"
#include "web/handler_skeleton.h"

namespace {

const char kUnknownUser[] = "unknown";
const char kTempPrefix[] = "QNS";
const char kTempExtension[] = ".tmp";
// No send keeps its files this long: one older was left by a process that
// ended before it could remove it.
constexpr time_t kStaleWorkFileAge = 24 * 60 * 60;

// Removes the folder's "QNS" files that have not been written to for longer
// than a send can take.
void SweepStaleWorkFiles(const CString& folder) {
  std::vector<fsys::DirEntry> entries;
  if (!fsys::FindFiles(JoinPath(folder, CString(kTempPrefix) + "*" + kTempExtension), entries)) {
    return;
  }
  const time_t now = time(nullptr);
  for (const fsys::DirEntry& entry : entries) {
    if (entry.IsFile() && now - entry.modified > kStaleWorkFileAge) {
      fsys::RemoveFile(JoinPath(folder, entry.name));
    }
  }
}

}  // namespace

bool GetUserWorkFolder(const CCommonInformation& information, const char* userName,
                       CString& folder) {
  folder.Empty();
  CString name = GivenText(userName);
  if (name.IsEmpty()) name = kUnknownUser;
  if (!IsValidName(name, NameKind::kUser)) return false;
  const CString& work = information.GetWorkingFolder();
  folder = JoinPath(work, UserFolderName(work, name));
  return true;
}

int MakeUserWorkFolder(const CCommonInformation& information, const char* userName,
                       CString& folder) {
  if (!GetUserWorkFolder(information, userName, folder)) return E_WORKFOLDER;
  errno = 0;
  if (!IsDirectory(folder) && !CreateDirectoryTree(folder)) {
    return WriteFailureCode(E_WORKFOLDER, errno);
  }
  // A link of the user's name must not lead the files elsewhere.
  if (!IsPathInside(folder, information.GetWorkingFolder())) return E_WORKFOLDER;
  return RESULT_SUCCESS;
}

int CreateWorkFile(const CCommonInformation& information, const char* userName, CFile& file,
                   CString& path) {
  CString folder;
  if (int code = MakeUserWorkFolder(information, userName, folder)) return code;
  SweepStaleWorkFiles(folder);
  errno = 0;
  if (CreateUniqueFile(folder, kTempPrefix, kTempExtension, file, path)) return RESULT_SUCCESS;
  return WriteFailureCode(E_TEMPFILE, errno);
}
