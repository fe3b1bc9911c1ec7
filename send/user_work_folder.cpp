#include "send/user_work_folder.h"

#include "base/common_information.h"
#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/name_validator.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "base/user_folder_name.h"
#include "platform/confined_path.h"
#include "platform/unique_file.h"
#include "web/handler_skeleton.h"

namespace {

const char kUnknownUser[] = "unknown";
const char kTempPrefix[] = "QNS";
const char kTempExtension[] = ".tmp";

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
  if (!IsDirectory(folder) && !CreateDirectoryTree(folder)) return E_WORKFOLDER;
  // A link of the user's name must not lead the files elsewhere.
  if (!IsPathInside(folder, information.GetWorkingFolder())) return E_WORKFOLDER;
  return RESULT_SUCCESS;
}

int CreateWorkFile(const CCommonInformation& information, const char* userName, CFile& file,
                   CString& path) {
  CString folder;
  if (int code = MakeUserWorkFolder(information, userName, folder)) return code;
  return CreateUniqueFile(folder, kTempPrefix, kTempExtension, file, path) ? RESULT_SUCCESS
                                                                           : E_TEMPFILE;
}
