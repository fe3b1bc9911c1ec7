#include "mail/net/apop_digest.h"

#include <cstring>

#include "base/md5.h"

bool GetTimestamp(const char* greeting, CString& timestamp) {
  if (!greeting) return false;
  const char* open = std::strchr(greeting, '<');
  const char* close = open ? std::strchr(open, '>') : nullptr;
  if (!close) return false;
  timestamp = CString(open, int(close - open + 1));
  return true;
}

CString MakeApopDigest(const char* timestamp, const char* secret) {
  // Digested in two pieces, so no joined copy of the secret is kept and no
  // length limit cuts it.
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, timestamp, std::strlen(timestamp));
  Md5Update(&context, secret, std::strlen(secret));
  BYTE digest[16];
  Md5Final(&context, digest);
  char hex[33];
  return CString(Md5DigestToHex(hex, digest));
}
