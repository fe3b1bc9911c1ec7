#include "login/login_session.h"

#include <ctime>

#include "base/common_information.h"
#include "base/date_time_format.h"
#include "base/file_utils.h"
#include "base/result_codes.h"
#include "base/user_information.h"
#include "login/user_environment.h"
#include "web/access_profile.h"
#include "web/session_check.h"
#include "web/session_digest.h"
#include "web/session_lock.h"
#include "web/user_context.h"

namespace {

// A record that still holds a session: it opens with the server key and its
// idle time has not run out. Any other record may be replaced by a login.
bool IsLiveRecord(CUserContext& context, CAccessProfile& record, int64_t now) {
  const CSessionKey* key = context.GetSessionKey();
  return key && record.DecodeAgentKey(*key) &&
         !IsIdleTimeout(record.GetAccessTime(), now, context.GetInformation()->GetLoginTimeout());
}

}  // namespace

bool CLoginSession::CheckDuplicateLogin(CHttpServerContext* ctxt, const char* loginName,
                                        const char* password) {
  CSessionLock lock(m_context.GetUserFolder(), CFileLock::Mode::kExclusive);
  if (!lock.IsLocked() || !FileExists(m_context.GetAccessPath())) return true;
  CAccessProfile record(m_context.GetAccessPath());
  if (!IsLiveRecord(m_context, record, time(nullptr))) return true;
  SessionRequest request;
  ReadSessionRequest(ctxt, false, loginName, nullptr, request);
  CString stored, current;
  ComputeStoredDigest(record, stored);
  ComputeRequestDigest(record, request, password, current);
  // The same client trying again extends its live session.
  if (SecretsEqual(stored, current)) m_context.CheckTimeout(record);
  m_context.SetError(E_ALREADYLOGIN);
  return false;
}

bool CLoginSession::CreateSession(CHttpServerContext* ctxt, const char* password, bool renew) {
  CUserInformation* user = m_context.GetUser();
  if (m_context.ConnectMailStore(user->GetLoginName(), user->GetAccountName(), password)) {
    return false;
  }
  if (int code = PrepareUserEnvironment(*user)) {
    m_context.SetError(code);
    return false;
  }
  CSessionLock lock(m_context.GetUserFolder(), CFileLock::Mode::kExclusive);
  const CSessionKey* key = m_context.GetSessionKey();
  if (!lock.IsLocked() || !key) {
    m_context.SetError(E_INVALIDENV);
    return false;
  }
  int64_t now = time(nullptr);
  CAccessProfile record(m_context.GetAccessPath());
  // Another login may have started a session since the gate let this one in.
  bool live = FileExists(m_context.GetAccessPath()) && IsLiveRecord(m_context, record, now);
  if (live && !renew) {
    m_context.SetError(E_ALREADYLOGIN);
    return false;
  }
  CString stored;
  CString nowText = CDateTimeFormat(now).GetDateTimeText(false);
  int64_t loginTime = now;
  CString sessionValue;
  if (live) {
    ComputeStoredDigest(record, stored);
    loginTime = record.GetLoginTime();
    sessionValue = record.GetSessionValue();
  } else {
    record.SetLoginTimeText(nowText);
    sessionValue = MakeSessionValue();
  }
  record.SetAccessTimeText(nowText);
  record.SetUserName(user->GetLoginName());
  SessionRequest request;
  ReadSessionRequest(ctxt, false, user->GetLoginName(), nullptr, request);
  record.SetHostAddress(request.address);
  record.SetBrowserName(request.userAgent);
  CString digest;
  if (!record.SetAgentKey(*key, password, loginTime, now, sessionValue)) {
    m_context.SetError(E_INVALIDENV);
    return false;
  }
  ComputeStoredDigest(record, digest);
  // A renewal from another client, user name or password leaves the live
  // record as it was.
  if (live && !SecretsEqual(digest, stored)) {
    m_context.SetError(E_ALREADYLOGIN);
    return false;
  }
  if (!record.SaveRecord()) {
    m_context.SetError(E_INVALIDENV);
    return false;
  }
  m_context.SetDigest(digest);
  m_context.SetError(RESULT_SUCCESS);
  return true;
}
