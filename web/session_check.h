// The pieces of the session check that every user of a session record
// shares: what a request shows, the two digests of a record, the idle
// time-out, and the read-only check of the web server's cache files.
#pragma once
#include <cstdint>

#include "platform/cstring.h"
#include "platform/types.h"

class CAccessProfile;
class CCommonInformation;
class CHttpServerContext;

// What a request shows to the session check.
struct SessionRequest {
  CString userName;   // the user name the request names
  CString address;    // REMOTE_ADDR, "" when the server has none
  CString userAgent;  // HTTP_USER_AGENT, likewise
  CString digest;     // the digest the request gives
};

// A server variable; false, and text unchanged, when the server has none.
bool GetServerVariableString(CHttpServerContext* ctxt, const char* name, CString& text);

// The request's client, and its digest: the Digest cookie when cookies are
// in use and the request sends one, else the digest parameter ("~" and null
// give none).
void ReadSessionRequest(CHttpServerContext* ctxt, bool useCookie, const char* userName,
                        const char* digestParameter, SessionRequest& request);

// The digest of a decoded record as the login made it.
void ComputeStoredDigest(const CAccessProfile& record, CString& digest);
// The digest with the record's login time and session value, the given
// password, and the request's client and user name.
void ComputeRequestDigest(const CAccessProfile& record, const SessionRequest& request,
                          const char* password, CString& digest);

// Both digests of a decoded record equal the request's digest: 0, else 24
// (E_ALREADYLOGIN). storedDigest receives the record's digest.
int MatchSessionRecord(const CAccessProfile& record, const SessionRequest& request,
                       CString& storedDigest);

// Idle for longer than the time-out: now is later than the last access plus
// the minutes. A time-out of 0 never expires.
bool IsIdleTimeout(int64_t lastAccess, int64_t now, int timeoutMinutes);

// The record's access time may stand for a request made now: it lies less
// than one second per minute of the time-out in the past (and less than a
// minute; one second at the least), never ahead. A check that passes
// rewrites the record only when this is false, so a user's burst of requests
// writes it once a minute, not once a second. A stamp left standing is older
// than the last request by less than that allowance, so the time-out fires
// at most that much early (30 s of a 30-minute time-out), never late; a
// stamp ahead of the clock is always rewritten.
bool IsAccessTimeCurrent(int64_t lastAccess, int64_t now, int timeoutMinutes);

// users\<login name> and its access.ini under the installation folder.
CString MakeUserFolderPath(const CCommonInformation& information, const char* loginName);
CString MakeAccessFilePath(const CCommonInformation& information, const char* loginName);

// The check of a request for a user's served files: the record exists,
// matches the request and is not idle too long. It rewrites nothing.
bool SessionAllowsRead(const CCommonInformation& information, const char* loginName,
                       const SessionRequest& request);
