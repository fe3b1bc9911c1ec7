#include "web/user_context.h"

#include <ctime>

#include "base/common_information.h"
#include "base/date_time_format.h"
#include "base/file_utils.h"
#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "base/user_information.h"
#include "mail/net/mail_server.h"
#include "web/access_profile.h"
#include "web/session_check.h"
#include "web/session_lock.h"

CUserContext::CUserContext(CCommonInformation* information, const char* loginName)
    : m_nError(E_INVALIDENV), m_pInformation(information) {
  if (!information) return;
  m_pUser = std::make_unique<CUserInformation>(information, loginName);
  m_nError = m_pUser->GetError();
  if (m_nError != RESULT_SUCCESS) return;
  m_strUserFolder = MakeUserFolderPath(*information, m_pUser->GetLoginName());
  m_strAccessPath = MakeAccessFilePath(*information, m_pUser->GetLoginName());
}

CUserContext::~CUserContext() {
  CloseMailStore();
  m_pUser.reset();
  std::string& password = m_strPassword.str();
  if (!password.empty()) sodium_memzero(&password[0], password.size());
}

void CUserContext::CloseMailStore() {
  if (!m_pStore) return;
  m_pStore->EndLogin();
  m_pStore->Disconnect();
  m_pStore.reset();
  CleanupWinsock();
}

void CUserContext::BeginClosingMailStore() {
  if (m_pStore) m_pStore->BeginDisconnect();
}

const CSessionKey* CUserContext::GetSessionKey() {
  if (!m_key.IsLoaded() && m_pInformation) m_key.Load(m_pInformation->GetWorkingFolder());
  return m_key.IsLoaded() ? &m_key : nullptr;
}

bool CUserContext::CheckSession(CHttpServerContext* ctxt, const char* userName,
                                const char* digest) {
  if (m_strAccessPath.IsEmpty()) return false;  // no user: the error stays
  SessionRequest request;
  ReadSessionRequest(ctxt, m_pInformation->GetUseCookie(), userName, digest, request);
  // A check that finds the access time current writes nothing, so it shares
  // the lock with the user's other requests; only a refresh takes the record
  // alone, and checks it again there.
  bool refresh = false;
  if (!CheckRecord(request, CFileLock::Mode::kShared, &refresh)) return false;
  return !refresh || CheckRecord(request, CFileLock::Mode::kExclusive, nullptr);
}

bool CUserContext::CheckRecord(const SessionRequest& request, CFileLock::Mode mode, bool* refresh) {
  m_nError = RESULT_SUCCESS;
  CSessionLock lock(m_strUserFolder, mode);
  if (!lock.IsLocked()) {
    m_nError = E_NOLOGIN;
    return false;
  }
  // Looking for the record is reading it.
  CAccessProfile record(m_strAccessPath);
  if (!record.FoundFile()) {
    m_nError = E_NOLOGIN;
    return false;
  }
  const CSessionKey* key = GetSessionKey();
  if (!key) {
    m_nError = E_INVALIDENV;
    return false;
  }
  // A record this server cannot open belongs to no session it gave out.
  if (!record.DecodeAgentKey(*key)) {
    m_nError = E_ALREADYLOGIN;
  } else {
    m_nError = MatchSessionRecord(record, request, m_strDigest);
  }
  if (m_nError == RESULT_SUCCESS) {
    m_nError = refresh ? CheckExpiry(record, time(nullptr), refresh) : CheckTimeout(record);
  }
  if (m_nError != RESULT_SUCCESS) return false;
  m_strPassword = record.GetPassword();
  m_bPasswordKnown = true;
  return true;
}

int CUserContext::CheckExpiry(const CAccessProfile& record, int64_t now, bool* refresh) const {
  const int minutes = m_pInformation->GetLoginTimeout();
  *refresh = false;
  if (minutes == 0) return RESULT_SUCCESS;
  if (IsIdleTimeout(record.GetAccessTime(), now, minutes)) return E_SESSIONTIMEOUT;
  *refresh = !IsAccessTimeCurrent(record.GetAccessTime(), now, minutes);
  return RESULT_SUCCESS;
}

int CUserContext::CheckTimeout(CAccessProfile& record) {
  const int64_t now = time(nullptr);
  bool refresh = false;
  const int error = CheckExpiry(record, now, &refresh);
  if (error != RESULT_SUCCESS || !refresh) return error;
  const CSessionKey* key = GetSessionKey();
  // Under the lock, a record a logout deleted stays deleted.
  if (key && FileExists(m_strAccessPath)) {
    record.SetAccessTimeText(CDateTimeFormat(now).GetDateTimeText(false));
    if (record.SetAgentKey(*key, record.GetPassword(), record.GetLoginTime(), now,
                           record.GetSessionValue()) &&
        !record.SaveRecord()) {
      // A session whose record cannot be kept fails as its login would.
      return E_INVALIDENV;
    }
  }
  return RESULT_SUCCESS;
}
