#include "base/user_information.h"

#include "base/file_utils.h"
#include "base/name_validator.h"
#include "base/result_codes.h"

namespace {

const char kSystemLevel[] = "_system";
const char kUserFile[] = "userinfo.ini";

}  // namespace

CUserInformation::CUserInformation(CCommonInformation* information, const char* loginName)
    : m_nError(E_INVALIDENV), m_strLevel(kSystemLevel), m_pInformation(information) {
  CCommonProfile* shared = information ? information->GetProfile() : nullptr;
  if (shared) {
    // A level names a folder below _default: anything else is no level.
    CString level = shared->GetDefaultUserLevel();
    m_bDefaultLevelValid = IsValidName(level, NameKind::kLevel);
    if (m_bDefaultLevelValid) m_strLevel = level;
  }
  if (!IsValidName(loginName, NameKind::kUser)) {
    m_nError = E_NOUSER;
    return;
  }
  m_strLoginName = loginName;
  if (std::unique_ptr<CUserProfile> profile = FindSettings(loginName)) {
    ReadSettings(std::move(profile));
  }
}

CUserInformation::~CUserInformation() = default;

bool CUserInformation::HasLevelFolder(const char* level) const {
  CString folder;
  m_pInformation->MakePath("_default", level, nullptr, nullptr, folder);
  return IsDirectory(folder);
}

std::unique_ptr<CUserProfile> CUserInformation::FindSettings(const char* loginName) {
  CCommonProfile* shared = m_pInformation ? m_pInformation->GetProfile() : nullptr;
  if (!shared) {
    m_nError = E_NOUSER;
    return nullptr;
  }
  CString path;
  m_pInformation->MakeFilePath("users", loginName, nullptr, nullptr, kUserFile, path);
  // The user's own file: looking for it is reading it.
  auto own = std::make_unique<CUserProfile>(path);
  if (own->FoundFile()) return own;
  own.reset();
  if (!shared->GetAllowAddNewUser()) {
    m_nError = E_NOUSER;
    return nullptr;
  }
  // New users take their level's copy; without a usable level there is none.
  // Only they read the level, so only they look for its folder: a level
  // without one gives them the _system level's files.
  if (!m_bDefaultLevelValid || !HasLevelFolder(m_strLevel)) {
    shared->ReportBadValue("DefaultUserLevel", shared->GetDefaultUserLevel(), kSystemLevel);
  }
  if (!m_bDefaultLevelValid) return nullptr;
  if (!m_pInformation->FindUserFile(loginName, m_strLevel, nullptr, nullptr, kUserFile, path)) {
    return nullptr;
  }
  m_bNewUser = true;
  return std::make_unique<CUserProfile>(path);
}

void CUserInformation::ReadSettings(std::unique_ptr<CUserProfile> profile) {
  CString level = profile->GetUserLevel();
  if (!IsValidName(level, NameKind::kLevel)) {
    m_bNewUser = false;
    return;  // stays E_INVALIDENV
  }
  m_strLevel = level;
  m_strAccountName = profile->GetUserName();
  if (m_strAccountName.IsEmpty()) m_strAccountName = m_strLoginName;
  m_pProfile = std::move(profile);
  m_nError = RESULT_SUCCESS;
}
