// The installation's settings for the address books (section Settings of
// qnshare.ini): where the users' folders lie, which user levels exist and
// what they and the books are called.
#pragma once
#include <vector>

#include "platform/cstring.h"
#include "send/settings_file.h"

struct UserLevelEntry {
  int number;
  CString key;    // "_level03"
  CString title;  // the key's text
};

class CSystemSettings : public CSettingsFile {
 public:
  // Level keys have two digits: _level00 to _level99.
  static constexpr int kMaxLevelCount = 100;

  const CString& GetBaseFolder() const { return m_strBaseFolder; }
  const CString& GetWorkingFolder() const { return m_strWorkingFolder; }
  const CString& GetUsersFolder() const { return m_strUsersFolder; }
  const CString& GetCommonTitle() const { return m_strCommonTitle; }
  const CString& GetUserTitle() const { return m_strUserTitle; }
  const CString& GetMailToForm() const { return m_strMailToForm; }
  const CString& GetBookDisplayStyle() const { return m_strBookDisplayStyle; }
  const CString& GetDefaultUserLevel() const { return m_strDefaultUserLevel; }
  const std::vector<UserLevelEntry>& GetLevels() const { return m_levels; }
  // The entry whose key equals key, letter case ignored; null when none.
  const UserLevelEntry* FindLevel(const char* key) const;

 protected:
  void Read() override;

 private:
  void ReadFolders();
  void ReadLevels();

  CString m_strBaseFolder;
  CString m_strWorkingFolder;
  CString m_strUsersFolder;
  CString m_strCommonTitle;
  CString m_strUserTitle;
  CString m_strMailToForm;
  CString m_strBookDisplayStyle;
  CString m_strDefaultUserLevel;
  std::vector<UserLevelEntry> m_levels;
};
