// The session digest: what a client shows to prove it holds a session. It is
// the HMAC-MD5, keyed with the mail password, of a message naming the login
// time, the user, the client address, the user agent and the session's random
// value, as 32 lowercase hex digits. The random value lives only inside the
// sealed session record, so a digest that leaks does not allow an offline
// guess of the password, and two logins in one second get different digests.
#pragma once
#include <cstdint>

#include "platform/cstring.h"
#include "platform/types.h"

class CSessionDigest {
 public:
  int64_t m_nLoginTime = 0;  // seconds since 1970
  CString m_strAddress;
  CString m_strUserName;
  CString m_strPassword;
  CString m_strUserAgent;
  CString m_strSessionValue;  // hex text of the session's random value

  ~CSessionDigest();

  // 32 lowercase hex digits.
  void Compute(CString& digest) const;
};

// A new random session value as 32 lowercase hex digits (128 bits).
CString MakeSessionValue();

// Equal secrets (digests, passwords), compared in time that does not depend
// on where they differ; texts of different lengths, or empty ones, are never
// equal.
bool SecretsEqual(const char* a, const char* b);
