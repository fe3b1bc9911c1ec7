#include "host/cache_access.h"

#include <strings.h>

#include "platform/cp932.h"
#include "platform/profile.h"

namespace {

// UseCookie of qnshare.ini, read afresh like every setting; "FALSE" in any
// case turns it off, any other text keeps the default (on).
bool UseCookie(const std::string& installDir) {
  std::string ini = cp932::FromUtf8(installDir + "/qnshare.ini");
  CString value = GetProfileString(ini.c_str(), "Settings", "UseCookie", "TRUE");
  return strcasecmp(value.c_str(), "FALSE") != 0;
}

}  // namespace

bool CacheAccessAllowed(const std::string& installDir, const std::string& user,
                        const std::string& cookieHeader) {
  if (!UseCookie(installDir)) return true;
  return SessionAllowsCacheRead(installDir, user, cookieHeader);
}

bool SessionAllowsCacheRead(const std::string& installDir, const std::string& user,
                            const std::string& cookieHeader) {
  return false;
}
