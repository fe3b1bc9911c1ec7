// The shared settings of the installation: section Settings of qnshare.ini.
#pragma once
#include <cstddef>

#include "base/profile_store.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CCommonProfile : public CProfileStore {
 public:
  // The items in the order they are defined and read.
  enum Item {
    kUseCookie,
    kLoginTimeout,
    kEnableReLogin,
    kWorkingDirectory,
    kLoggingLevel,
    kLogFileName,
    kLogFileSize,
    kMaxBackupFiles,
    kLoggingForm,
    kDateFormat,
    kTimeFormat,
    kLoggingTimeout,
    kVerifyRemoteHost,
    kAllowAddNewUser,
    kDefaultUserLevel,
    kEnableRpop,
    kLocalSpoolRoot,
    kMaxMessageSize,
    kMailServerDeadline,
    kItemCount
  };

  // Reads every key from the file at path; a missing file gives the defaults.
  explicit CCommonProfile(const char* path);

  int GetIndex(Item item) const { return m_nIndex[item]; }

  bool GetUseCookie() const;
  // As written: a negative value is left for the caller to treat.
  int GetLoginTimeout() const;
  bool GetEnableReLogin() const;
  CString GetWorkingDirectory() const { return GetStringValue(m_nIndex[kWorkingDirectory]); }
  // The LoggingLevel text; GetLoggingLevel gives its number.
  CString GetLoggingLevelText() const { return GetStringValue(m_nIndex[kLoggingLevel]); }
  CString GetLogFileName() const { return GetStringValue(m_nIndex[kLogFileName]); }
  LONG GetLogFileSize() const;
  int GetMaxBackupFiles() const;
  CString GetLoggingForm() const { return GetStringValue(m_nIndex[kLoggingForm]); }
  CString GetDateFormat() const { return GetStringValue(m_nIndex[kDateFormat]); }
  CString GetTimeFormat() const { return GetStringValue(m_nIndex[kTimeFormat]); }
  int GetLoggingTimeout() const;
  bool GetVerifyRemoteHost() const;
  bool GetAllowAddNewUser() const;
  CString GetDefaultUserLevel() const { return GetStringValue(m_nIndex[kDefaultUserLevel]); }
  // RPOP proves nothing about the person at the browser: off unless the
  // installation turns it on.
  bool GetEnableRpop() const;
  // The folder the POP3 local-server mode may read spool files from; empty
  // turns that mode off.
  CString GetLocalSpoolRoot() const { return GetStringValue(m_nIndex[kLocalSpoolRoot]); }
  // The largest message a mail client takes in, in bytes (a value below 1 KB
  // counts as 1 KB).
  size_t GetMaxMessageSize() const;
  // Seconds one request's whole exchange with the mail server may take (a
  // value below 1 counts as 1).
  int GetMailServerDeadline() const;

  // The number of the LoggingLevel text; NORMAL (3) when it is unknown.
  int GetLoggingLevel() const;

 private:
  int m_nIndex[kItemCount] = {};
};
