// CAccessProfile: the session record of one logged-in user, access.ini in
// the user's folder (section Information). AgentKey holds, sealed with the
// server key, the text "<login time>,<access time>,<session value>:<password>"
// (times in decimal seconds since 1970); the times that count are those two
// numbers, LoginTime and AccessTime are display texts for people.
// Callers hold the user's session lock while they read and save a record.
#pragma once
#include <cstdint>

#include "base/profile_store.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CSessionKey;

class CAccessProfile : public CProfileStore {
 public:
  // The items in the order they are defined and read.
  enum Item {
    kLoginTime,
    kAccessTime,
    kUserName,
    kAgentKey,
    kHostAddress,
    kBrowserName,
    kDigestString,
    kItemCount
  };

  // Binds the set to the file at path and reads the seven keys (all empty
  // when the file is missing).
  explicit CAccessProfile(const char* path);
  ~CAccessProfile() override;

  CString GetLoginTimeText() const { return GetStringValue(m_nIndex[kLoginTime]); }
  void SetLoginTimeText(const char* text) { SetValue(kLoginTime, text); }
  CString GetAccessTimeText() const { return GetStringValue(m_nIndex[kAccessTime]); }
  void SetAccessTimeText(const char* text) { SetValue(kAccessTime, text); }
  CString GetUserName() const { return GetStringValue(m_nIndex[kUserName]); }
  void SetUserName(const char* name) { SetValue(kUserName, name); }
  CString GetAgentKey() const { return GetStringValue(m_nIndex[kAgentKey]); }
  CString GetHostAddress() const { return GetStringValue(m_nIndex[kHostAddress]); }
  void SetHostAddress(const char* address) { SetValue(kHostAddress, address); }
  CString GetBrowserName() const { return GetStringValue(m_nIndex[kBrowserName]); }
  void SetBrowserName(const char* name) { SetValue(kBrowserName, name); }

  // Opens AgentKey with the server key; false when it is missing, was sealed
  // by another key, was altered or does not hold the expected text. The
  // decoded values below are valid only after a true.
  bool DecodeAgentKey(const CSessionKey& key);
  int64_t GetLoginTime() const { return m_nLoginTime; }
  int64_t GetAccessTime() const { return m_nAccessTime; }
  const CString& GetSessionValue() const { return m_strSessionValue; }
  // The text after the first ':' of the decoded text.
  const CString& GetPassword() const { return m_strPassword; }

  // Keeps the values as the decoded ones and seals them into AgentKey;
  // false without a loaded key.
  bool SetAgentKey(const CSessionKey& key, const char* password, int64_t loginTime,
                   int64_t accessTime, const char* sessionValue);

  // Writes the whole record in one rewrite of the file: empty values and
  // DigestString are left out, and the file stays private.
  bool SaveRecord();

 private:
  void SetValue(Item item, const char* value);
  void ForgetDecoded();

  int m_nIndex[kItemCount] = {};
  int64_t m_nLoginTime = 0;
  int64_t m_nAccessTime = 0;
  CString m_strSessionValue;
  CString m_strPassword;
};
