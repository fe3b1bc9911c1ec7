// CLevelInformation: a user level when a page is generated for a level
// rather than for a user: its name and the settings of its userinfo.ini.
#pragma once
#include <memory>

#include "base/common_information.h"
#include "base/user_profile.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CLevelInformation {
 public:
  // information is not owned and may be null. An empty level name is the
  // _system level. Construction does not fail.
  CLevelInformation(CCommonInformation* information, const char* level);
  virtual ~CLevelInformation();
  CLevelInformation(const CLevelInformation&) = delete;
  CLevelInformation& operator=(const CLevelInformation&) = delete;

  int GetError() const { return m_nError; }
  const CString& GetLevel() const { return m_strLevel; }
  CCommonInformation* GetInformation() const { return m_pInformation; }
  // Over the level's userinfo.ini, else the _system level's; null when
  // neither exists.
  CUserProfile* GetProfile() const { return m_pProfile.get(); }

  // The level's file of that name, else the _system level's; false when
  // neither exists or there is no configuration.
  bool GetFilePath(const char* fileName, CString& path) const;

 private:
  int m_nError = 0;
  CString m_strLevel;
  CCommonInformation* m_pInformation;
  std::unique_ptr<CUserProfile> m_pProfile;
};
