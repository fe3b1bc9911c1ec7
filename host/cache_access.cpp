#include "host/cache_access.h"

#include <strings.h>

#include "base/common_information.h"
#include "base/user_folder_name.h"
#include "platform/cp932.h"
#include "platform/profile.h"
#include "web/session_check.h"
#include "web/session_cookie.h"

namespace {

// UseCookie of qnshare.ini, read afresh like every setting; "FALSE" in any
// case turns it off, any other text keeps the default (on).
bool UseCookie(const std::string& installDir) {
  std::string ini = cp932::FromUtf8(installDir + "/qnshare.ini");
  CString value = GetProfileString(ini.c_str(), "Settings", "UseCookie", "TRUE");
  return strcasecmp(value.c_str(), "FALSE") != 0;
}

}  // namespace

bool CacheAccessAllowed(const std::string& installDir, const CacheRequest& request) {
  if (!UseCookie(installDir)) return true;
  return SessionAllowsCacheRead(request);
}

bool SessionAllowsCacheRead(const CacheRequest& request) {
  SessionRequest session;
  if (!FindDigestCookie(request.cookieHeader.c_str(), session.digest)) return false;
  // The modules know folders by their CP932 names; a name without one is no user.
  std::string folder = cp932::FromUtf8(request.user);
  if (cp932::ToUtf8(folder) != request.user) return false;
  CString loginName;
  if (!LoginNameOfFolder(folder.c_str(), loginName)) return false;
  // The installation of the registry value, which --install has set.
  CCommonInformation information;
  // Only the folder of that very name: never one that another spelling of
  // it, or a case-insensitive lookup, would lead to.
  if (information.GetUserFolderName(loginName) != folder.c_str()) return false;
  session.userName = loginName;
  session.address = request.clientAddress;
  session.userAgent = request.userAgent;
  return SessionAllowsRead(information, loginName, session);
}
