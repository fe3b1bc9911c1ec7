#include "web/session_digest.h"

#include <sodium.h>

#include <cstring>

#include "base/hmac_md5.h"

CSessionDigest::~CSessionDigest() {
  // The password copy goes with the record.
  std::string& password = m_strPassword.str();
  if (!password.empty()) sodium_memzero(&password[0], password.size());
}

void CSessionDigest::Compute(CString& digest) const {
  // The request parts cannot hold a line feed (HTTP header values, a checked
  // user name, a dotted address), so the lines keep the fields apart.
  CString message;
  message.Format("Quorvane session\n%llx\n%s\n%s\n%s\n%s\n",
                 static_cast<unsigned long long>(m_nLoginTime), m_strUserName.c_str(),
                 m_strAddress.c_str(), m_strUserAgent.c_str(), m_strSessionValue.c_str());
  char hex[33];
  HmacMd5Hex(hex, message.c_str(), size_t(message.GetLength()), m_strPassword.c_str(),
             size_t(m_strPassword.GetLength()));
  digest = hex;
}

CString MakeSessionValue() {
  unsigned char value[16];
  char hex[2 * sizeof value + 1];
  if (sodium_init() < 0) return CString();
  randombytes_buf(value, sizeof value);
  sodium_bin2hex(hex, sizeof hex, value, sizeof value);
  return CString(hex);
}

bool SecretsEqual(const char* a, const char* b) {
  if (!a || !b) return false;
  size_t length = std::strlen(a);
  if (length == 0 || length != std::strlen(b)) return false;
  return sodium_memcmp(a, b, length) == 0 ? true : false;
}
