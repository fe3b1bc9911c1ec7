#include "web/session_check.h"

#include <ctime>

#include "base/common_information.h"
#include "base/file_utils.h"
#include "base/name_validator.h"
#include "base/result_codes.h"
#include "platform/http_context.h"
#include "web/access_profile.h"
#include "web/session_cookie.h"
#include "web/session_digest.h"
#include "web/session_key.h"
#include "web/session_lock.h"

namespace {

const char kAccessFileName[] = "access.ini";

// A value counts as given unless it is null, empty or exactly "~".
bool IsGiven(const char* value) {
  return value && *value && !(value[0] == '~' && value[1] == '\0');
}

void ComputeDigest(const CAccessProfile& record, const char* address, const char* userName,
                   const char* password, const char* userAgent, CString& digest) {
  CSessionDigest session;
  session.m_nLoginTime = record.GetLoginTime();
  session.m_strAddress = address;
  session.m_strUserName = userName;
  session.m_strPassword = password;
  session.m_strUserAgent = userAgent;
  session.m_strSessionValue = record.GetSessionValue();
  session.Compute(digest);
}

}  // namespace

bool GetServerVariableString(CHttpServerContext* ctxt, const char* name, CString& text) {
  return ctxt && ctxt->GetServerVariable(name, text);
}

void ReadSessionRequest(CHttpServerContext* ctxt, bool useCookie, const char* userName,
                        const char* digestParameter, SessionRequest& request) {
  request.userName = userName;
  GetServerVariableString(ctxt, "REMOTE_ADDR", request.address);
  GetServerVariableString(ctxt, "HTTP_USER_AGENT", request.userAgent);
  request.digest = IsGiven(digestParameter) ? digestParameter : "";
  CString cookie;
  // The parameter's digest is stored first, so any digest FindDigestCookie writes from the Cookie
  // header takes its place.
  if (useCookie && GetServerVariableString(ctxt, "HTTP_COOKIE", cookie)) {
    FindDigestCookie(cookie, request.digest);
  }
}

void ComputeStoredDigest(const CAccessProfile& record, CString& digest) {
  ComputeDigest(record, record.GetHostAddress(), record.GetUserName(), record.GetPassword(),
                record.GetBrowserName(), digest);
}

void ComputeRequestDigest(const CAccessProfile& record, const SessionRequest& request,
                          const char* password, CString& digest) {
  ComputeDigest(record, request.address, request.userName, password, request.userAgent, digest);
}

int MatchSessionRecord(const CAccessProfile& record, const SessionRequest& request,
                       CString& storedDigest) {
  CString requestDigest;
  ComputeStoredDigest(record, storedDigest);
  // The stored digest uses the record's own address, user and agent. The request digest uses the
  // request's, with the record's password. Both must equal the sent digest, so a request from
  // another address or agent fails.
  ComputeRequestDigest(record, request, record.GetPassword(), requestDigest);
  // Both comparisons always run, so the time taken tells nothing.
  bool stored = SecretsEqual(storedDigest, request.digest);
  bool current = SecretsEqual(requestDigest, request.digest);
  return stored && current ? RESULT_SUCCESS : E_ALREADYLOGIN;
}

bool IsIdleTimeout(int64_t lastAccess, int64_t now, int timeoutMinutes) {
  if (timeoutMinutes == 0) return false;
  // A timeout of 0 never expires. With 30 minutes and lastAccess 1000, the session is idle once
  // now exceeds 2800.
  return now > lastAccess + int64_t(timeoutMinutes) * 60 ? true : false;
}

bool IsAccessTimeCurrent(int64_t lastAccess, int64_t now, int timeoutMinutes) {
  // The minutes value serves here as a count of seconds, capped at 60 and never below 1. With
  // timeoutMinutes 90, the time is current while now - lastAccess is 0 to 59; with 0, only in the
  // same second.
  const int64_t allowance = timeoutMinutes < 60 ? int64_t(timeoutMinutes) : 60;
  return now >= lastAccess && now - lastAccess < (allowance > 1 ? allowance : 1);
}

CString MakeUserFolderPath(const CCommonInformation& information, const char* loginName) {
  CString path;
  information.MakePath("users", loginName, nullptr, nullptr, path);
  return path;
}

CString MakeAccessFilePath(const CCommonInformation& information, const char* loginName) {
  CString path;
  information.MakeFilePath("users", loginName, nullptr, nullptr, kAccessFileName, path);
  return path;
}

bool SessionAllowsRead(const CCommonInformation& information, const char* loginName,
                       const SessionRequest& request) {
  if (information.GetError() != RESULT_SUCCESS || !IsValidName(loginName, NameKind::kUser)) {
    return false;
  }
  // The shared lock on the user's folder is held while the file is checked and read. If it is not
  // obtained, read is denied.
  CSessionLock lock(MakeUserFolderPath(information, loginName), CFileLock::Mode::kShared);
  CString path = MakeAccessFilePath(information, loginName);
  if (!lock.IsLocked() || !FileExists(path)) return false;
  CSessionKey key;
  CAccessProfile record(path);
  CString digest;
  // Each step runs only if the one before it succeeded: loading the key, decoding the agent key,
  // matching the digests, then the idle check against the current time.
  return key.Load(information.GetWorkingFolder()) && record.DecodeAgentKey(key) &&
         MatchSessionRecord(record, request, digest) == RESULT_SUCCESS &&
         !IsIdleTimeout(record.GetAccessTime(), time(nullptr), information.GetLoginTimeout());
}
