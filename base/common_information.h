// Where the system is installed, its shared settings and working folder, and
// the builders of every path and link under the installation folder.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "base/common_profile.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CCommonInformation {
 public:
  // Reads the installation folder, the shared settings and the working
  // folder; GetError tells how far it came (19, 15, 20 or 0).
  CCommonInformation();
  ~CCommonInformation();
  CCommonInformation(const CCommonInformation&) = delete;
  CCommonInformation& operator=(const CCommonInformation&) = delete;

  int GetError() const { return m_nError; }

  // The registry value naming the installation folder; false when it is
  // missing, empty or too long for its 259-byte buffer.
  static bool GetInstallDirectory(CString& folder);

  const CString& GetInstallFolder() const { return m_strInstallFolder; }
  const CString& GetWorkingFolder() const { return m_strWorkingFolder; }
  // The shared settings; null when the installation folder is unknown.
  CCommonProfile* GetProfile() const { return m_pProfile.get(); }

  // UseCookie; true without settings.
  bool GetUseCookie() const;
  // LoginTimeout in minutes; 1800 without settings or when negative.
  int GetLoginTimeout() const;
  // EnableReLogin; false without settings.
  bool GetEnableReLogin() const;

  // The installation folder joined with each part that is given (null or
  // empty parts are skipped) by '\'. Under "users" the second part is a login
  // name and becomes the name of that user's own folder (UserFolderName).
  void MakePath(const char* part1, const char* part2, const char* part3, const char* part4,
                CString& path) const;
  // MakePath, then the file name joined the same way.
  void MakeFilePath(const char* part1, const char* part2, const char* part3, const char* part4,
                    const char* fileName, CString& path) const;
  // ".." joined with each given part by '/': a link the web server resolves
  // under the installation folder; a login name under "users" as in MakePath.
  void MakeUrl(const char* part1, const char* part2, const char* part3, const char* part4,
               CString& url) const;

  // The folder name of loginName under users. Objects of this class live
  // for one request: a folder found is not looked up again.
  CString GetUserFolderName(const char* loginName) const;

  // The first existing of users\<login>\part1\part2\file (only with a login
  // name), _default\<level>\part1\part2\file and
  // _default\_system\part1\part2\file (skipped when level is _system). A
  // login name or level that is not one folder name is skipped as if its
  // file were missing. True when one exists; path then names it, else the
  // last path tried.
  bool FindUserFile(const char* loginName, const char* level, const char* part1, const char* part2,
                    const char* fileName, CString& path) const;

 private:
  void SetUpWorkingFolder();
  // part2 as it is joined after part1.
  CString FolderPart(const char* part1, const char* part2) const;

  int m_nError;
  CString m_strInstallFolder;
  CString m_strWorkingFolder;
  std::unique_ptr<CCommonProfile> m_pProfile;
  mutable std::map<std::string, CString> m_userFolders;  // login name -> folder found
};
