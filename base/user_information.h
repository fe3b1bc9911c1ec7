// One user as the request sees it: the settings file found for the login
// name (the user's own, or a level's copy for a new user), the mail-server
// account name, the level and the settings set.
#pragma once
#include <memory>

#include "base/common_information.h"
#include "base/user_profile.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CUserInformation {
 public:
  // information is not owned and must outlive the object (it may be null:
  // then there are no shared settings). GetError gives 0, 15 or 18.
  CUserInformation(CCommonInformation* information, const char* loginName);
  ~CUserInformation();
  CUserInformation(const CUserInformation&) = delete;
  CUserInformation& operator=(const CUserInformation&) = delete;

  int GetError() const { return m_nError; }
  // Empty when the name given was refused (it is not one folder name).
  const CString& GetLoginName() const { return m_strLoginName; }
  // The mail-server account; set only when the settings were read.
  const CString& GetAccountName() const { return m_strAccountName; }
  // Always one folder name under _default.
  const CString& GetLevel() const { return m_strLevel; }
  bool IsNewUser() const { return m_bNewUser; }
  // The user's settings; null unless GetError is 0.
  CUserProfile* GetProfile() const { return m_pProfile.get(); }
  CCommonInformation* GetInformation() const { return m_pInformation; }

 private:
  // The user's settings, or for a new user those of the level; null when
  // there are none to read (m_nError says why).
  std::unique_ptr<CUserProfile> FindSettings(const char* loginName);
  void ReadSettings(std::unique_ptr<CUserProfile> profile);
  bool HasLevelFolder(const char* level) const;

  int m_nError;
  CString m_strLoginName;
  CString m_strAccountName;
  CString m_strLevel;
  CCommonInformation* m_pInformation;
  bool m_bNewUser = false;
  bool m_bDefaultLevelValid = true;
  std::unique_ptr<CUserProfile> m_pProfile;
};
