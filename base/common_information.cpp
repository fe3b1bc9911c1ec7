/*
 * Finds the installation folder in the registry, then opens qnshare.ini there and settles the
 * working folder. m_nError moves from E_TARGETFOLDER to E_INVALIDENV and then to RESULT_SUCCESS or
 * E_WORKFOLDER as each stage is passed, so it names the first stage that failed. Paths and links
 * are built by MakePath, MakeFilePath and MakeUrl, with FolderPart putting a user's folder name in
 * place of a login name under users. The settings getters give fixed defaults when no profile was
 * created, which happens when the installation folder is unknown.
 */
#include "base/common_information.h"

#include <cstring>

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/name_validator.h"
#include "base/path_utils.h"
#include "base/registry_value.h"
#include "base/result_codes.h"
#include "base/user_folder_name.h"

namespace {

// Room of the registry read, terminator included; a longer value is missing.
constexpr DWORD kInstallFolderRoom = 259;
constexpr int kDefaultLoginTimeout = 1800;
const char kSystemLevel[] = "_system";
const char kUsersFolder[] = "users";

bool IsGiven(const char* part) {
  return part && *part;
}

}  // namespace

// When the folder is unreadable or not a directory it is emptied, so GetInstallFolder gives ""
// rather than a value that names no folder.
CCommonInformation::CCommonInformation() : m_nError(E_TARGETFOLDER) {
  if (!GetInstallDirectory(m_strInstallFolder) || !IsDirectory(m_strInstallFolder)) {
    m_strInstallFolder.Empty();
    return;
  }
  m_nError = E_INVALIDENV;
  CString iniPath;
  // With no parts this gives <install>\qnshare.ini, so m_strInstallFolder must already be set
  // here.
  MakeFilePath(nullptr, nullptr, nullptr, nullptr, "qnshare.ini", iniPath);
  m_pProfile = std::make_unique<CCommonProfile>(iniPath);
  SetUpWorkingFolder();
}

CCommonInformation::~CCommonInformation() = default;

bool CCommonInformation::GetInstallDirectory(CString& folder) {
  CString keyPath;
  keyPath.Format("%s\\%s\\%s", "Software", "Korvalent", "Quorvane");
  // Zero-filled, so an empty value leaves buffer[0] at NUL and the check below rejects it.
  char buffer[kInstallFolderRoom] = {};
  if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, keyPath, "Target", buffer, sizeof buffer)) {
    return false;
  }
  if (!buffer[0]) return false;
  folder = buffer;
  return true;
}

void CCommonInformation::SetUpWorkingFolder() {
  // An empty WorkingDirectory setting means <install>\work.
  m_strWorkingFolder = m_pProfile->GetWorkingDirectory();
  if (m_strWorkingFolder.IsEmpty()) {
    MakePath("work", nullptr, nullptr, nullptr, m_strWorkingFolder);
  }
  // Success is set before the check, so a folder that exists or can be created leaves 0 and only a
  // failed creation sets E_WORKFOLDER.
  m_nError = RESULT_SUCCESS;
  if (!IsDirectory(m_strWorkingFolder) && !CreateDirectoryTree(m_strWorkingFolder)) {
    m_nError = E_WORKFOLDER;
  }
}

bool CCommonInformation::GetUseCookie() const {
  return m_pProfile ? m_pProfile->GetUseCookie() : true;
}

int CCommonInformation::GetLoginTimeout() const {
  if (!m_pProfile) return kDefaultLoginTimeout;
  int minutes = m_pProfile->GetLoginTimeout();
  // Only negative values fall back to 1800; a zero passes through as written.
  return minutes < 0 ? kDefaultLoginTimeout : minutes;
}

bool CCommonInformation::GetEnableReLogin() const {
  return m_pProfile ? m_pProfile->GetEnableReLogin() : false;
}

// A request asks for its user's folder many times: a folder found keeps its
// name for the life of this object, so the folder is looked up once.
CString CCommonInformation::GetUserFolderName(const char* loginName) const {
  // A null login name and an empty one share the cache key "".
  const std::string name(loginName ? loginName : "");
  auto known = m_userFolders.find(name);
  if (known != m_userFolders.end()) return known->second;
  CString users;
  MakePath(kUsersFolder, nullptr, nullptr, nullptr, users);
  bool present = false;
  CString folder = UserFolderName(users, loginName, &present);
  // Only a folder that exists is cached; a missing one is looked up again on the next call, so a
  // folder created later is still found.
  if (present) m_userFolders.emplace(name, folder);
  return folder;
}

CString CCommonInformation::FolderPart(const char* part1, const char* part2) const {
  // With no second part, an empty string is returned and the joiners skip it.
  if (!IsGiven(part2)) return CString();
  // The comparison is case-sensitive: only the exact text "users" makes part2 a login name.
  if (part1 && std::strcmp(part1, kUsersFolder) == 0) return GetUserFolderName(part2);
  return CString(part2);
}

void CCommonInformation::MakePath(const char* part1, const char* part2, const char* part3,
                                  const char* part4, CString& path) const {
  const CString second = FolderPart(part1, part2);
  path = m_strInstallFolder;
  for (const char* part : {part1, second.c_str(), part3, part4}) {
    if (IsGiven(part)) path = JoinPath(path, part);
  }
}

void CCommonInformation::MakeFilePath(const char* part1, const char* part2, const char* part3,
                                      const char* part4, const char* fileName,
                                      CString& path) const {
  MakePath(part1, part2, part3, part4, path);
  if (IsGiven(fileName)) path = JoinPath(path, fileName);
}

void CCommonInformation::MakeUrl(const char* part1, const char* part2, const char* part3,
                                 const char* part4, CString& url) const {
  const CString second = FolderPart(part1, part2);
  // Links start at ".." instead of the installation folder: ("users", "u1", "inbox", nullptr)
  // gives ../users/<folder of u1>/inbox.
  url = "..";
  for (const char* part : {part1, second.c_str(), part3, part4}) {
    if (IsGiven(part)) url = JoinUrlPath(url, part);
  }
}

bool CCommonInformation::FindUserFile(const char* loginName, const char* level, const char* part1,
                                      const char* part2, const char* fileName,
                                      CString& path) const {
  // A login name that IsValidName does not accept as a user name is not tried at all.
  if (loginName && IsValidName(loginName, NameKind::kUser)) {
    MakeFilePath("users", loginName, part1, part2, fileName, path);
    if (FileExists(path)) return true;
  }
  CString levelName(level);
  if (IsValidName(levelName, NameKind::kLevel)) {
    MakeFilePath("_default", levelName, part1, part2, fileName, path);
    if (FileExists(path)) return true;
    // For the _system level (in any case) the system file has just been tried, so the lookup stops
    // and path keeps that attempt.
    if (levelName.CompareNoCase(kSystemLevel) == 0) return false;
  }
  // Also reached when the level is not a valid name; the system default is the last resort.
  MakeFilePath("_default", kSystemLevel, part1, part2, fileName, path);
  return FileExists(path);
}
