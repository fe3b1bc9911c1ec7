// A user's settings for the address books (section Settings of the user's
// userinfo.ini), completed from the installation's.
#pragma once
#include "platform/cstring.h"
#include "send/settings_file.h"

class CSystemSettings;

class CUserSettings : public CSettingsFile {
 public:
  explicit CUserSettings(const CSystemSettings* system) : m_pSystem(system) {}

  // Reads users\<name>\userinfo.ini; false, without reading, when the name
  // is no user folder name or the file does not exist.
  bool OpenForUser(const char* userName);

  const CString& GetUserLevel() const { return m_strUserLevel; }
  const CString& GetCommonTitle() const { return m_strCommonTitle; }
  const CString& GetUserTitle() const { return m_strUserTitle; }
  const CString& GetBookFolder() const { return m_strBookFolder; }

 protected:
  void Read() override;

 private:
  const CSystemSettings* m_pSystem;
  CString m_strUserLevel;
  CString m_strCommonTitle;
  CString m_strUserTitle;
  CString m_strBookFolder;
};
