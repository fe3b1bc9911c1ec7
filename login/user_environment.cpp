/*
 * Prepares a user's folder tree and starter files at login. PrepareUserEnvironment checks the
 * user's folder (creating it for a new user), creates the three subfolders, copies the level's
 * userinfo.ini for a new user and mailbox.ini when it is missing, then refreshes the style sheet.
 * Each step returns a result code, and the first non-zero code stops the chain. Level files are
 * found through the common information's search, and failed writes turn errno into a code through
 * WriteFailureCode.
 */
#include "login/user_environment.h"

#include <cerrno>

#include "base/common_information.h"
#include "base/directory_tree.h"
#include "base/result_codes.h"
#include "base/user_information.h"
#include "base/write_failure.h"
#include "platform/file_system.h"

namespace {

const char kUserFile[] = "userinfo.ini";
const char kMailboxFile[] = "mailbox.ini";
const char kStyleFile[] = "default.css";
const char kFormFolder[] = "htmlform";

// The page folder is served to browsers; the others are private.
struct SubFolder {
  const char* name;
  fsys::Visibility visibility;
};
// Only htmlform is created as served, since its pages go to browsers; address books and templates
// stay private.
const SubFolder kSubFolders[] = {
    {"addrbook", fsys::Visibility::kPrivate},
    {kFormFolder, fsys::Visibility::kServed},
    {"template", fsys::Visibility::kPrivate},
};

CCommonInformation& Information(const CUserInformation& user) {
  return *user.GetInformation();
}

CString UserPath(const CUserInformation& user, const char* sub, const char* fileName) {
  CString path;
  // Every user path is built under users and the user's login name.
  Information(user).MakeFilePath("users", user.GetLoginName(), sub, nullptr, fileName, path);
  return path;
}

int PrepareUserFolder(const CUserInformation& user) {
  CString folder = UserPath(user, nullptr, nullptr);
  // errno is cleared first so that a failure which sets no errno does not report a stale value.
  errno = 0;
  if (user.IsNewUser()) {
    return CreateDirectoryTree(folder) ? RESULT_SUCCESS : WriteFailureCode(E_CREATEFOLDER, errno);
  }
  // An existing user whose folder is missing is an environment error; the folder is not recreated.
  return fsys::IsDirectory(folder) ? RESULT_SUCCESS : E_INVALIDENV;
}

// A file of the user's level, or of _system.
bool FindLevelFile(const CUserInformation& user, const char* sub, const char* fileName,
                   CString& path) {
  return Information(user).FindUserFile(nullptr, user.GetLevel(), sub, nullptr, fileName, path);
}

// Copies the level's file into the user's folder; without replace a target
// that exists fails the copy.
int CopyLevelFile(const CUserInformation& user, const char* sub, const char* fileName, bool replace,
                  fsys::Visibility visibility) {
  CString source;
  if (!FindLevelFile(user, sub, fileName, source)) return E_INVALIDENV;
  CString target = UserPath(user, sub, fileName);
  errno = 0;
  // !replace is passed as the copy's flag, so without replace an existing target makes the copy
  // fail.
  if (fsys::CopyFile(source, target, !replace, visibility)) return RESULT_SUCCESS;
  return WriteFailureCode(E_COPYFILE, errno);
}

// The level's style sheet replaces the user's copy when it is newer.
int PrepareStyleSheet(const CUserInformation& user) {
  CString source;
  if (!FindLevelFile(user, kFormFolder, kStyleFile, source)) return E_INVALIDENV;
  CString target = UserPath(user, kFormFolder, kStyleFile);
  // CompareFileTimes returns 0 when either time can't be read, so the user's copy then stays. For
  // example, a level time of 300 against a user time of 200 gives 1 and the file is copied, while
  // 100 against 200 gives -1 and the copy is kept.
  if (fsys::Exists(target) && CompareFileTimes(source, target) <= 0) return RESULT_SUCCESS;
  return CopyLevelFile(user, kFormFolder, kStyleFile, true, fsys::Visibility::kServed);
}

}  // namespace

bool PrepareUserFolders(const CUserInformation& user) {
  for (const SubFolder& sub : kSubFolders) {
    if (!CreateDirectoryTree(UserPath(user, sub.name, nullptr), sub.visibility)) return false;
  }
  return true;
}

int PrepareUserEnvironment(const CUserInformation& user) {
  // A missing common information or an empty login name would make every user path wrong, so
  // nothing is touched then.
  if (!user.GetInformation() || user.GetLoginName().IsEmpty()) return E_INVALIDENV;
  if (int code = PrepareUserFolder(user)) return code;
  errno = 0;
  if (!PrepareUserFolders(user)) return WriteFailureCode(E_CREATEFOLDER, errno);
  // Only a new user gets userinfo.ini, and never over an existing file.
  if (user.IsNewUser()) {
    if (int code = CopyLevelFile(user, nullptr, kUserFile, false, fsys::Visibility::kPrivate)) {
      return code;
    }
  }
  // The existence check comes first because a copy without replace fails on a target that already
  // exists.
  if (!fsys::Exists(UserPath(user, nullptr, kMailboxFile))) {
    if (int code = CopyLevelFile(user, nullptr, kMailboxFile, false, fsys::Visibility::kPrivate)) {
      return code;
    }
  }
  return PrepareStyleSheet(user);
}

int CompareFileTimes(const char* a, const char* b) {
  time_t timeA = 0, timeB = 0;
  if (!fsys::GetFileStatus(a, nullptr, &timeA) || !fsys::GetFileStatus(b, nullptr, &timeB)) {
    return 0;
  }
  // The result is a three-way comparison: -1 when a is older, 1 when it is newer, 0 when the times
  // are equal.
  return timeA < timeB ? -1 : timeA > timeB ? 1 : 0;
}
