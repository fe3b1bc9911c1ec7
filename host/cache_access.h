// Whether a file of users/<user>/cache or users/<user>/htmlform may go to a
// request. Cache files are the user's decoded mail parts, and the user's page
// files show what the user made of the pages, so both follow the user's
// session: with cookies in use (UseCookie, the default) the request's Digest
// cookie must pass that user's session check; with UseCookie off there is no
// cookie to check and the files are served to anyone who knows their names.
#pragma once
#include <string>

// What the gate knows of the request: the user of the path (UTF-8), the
// client's address and user agent, and its Cookie header(s) joined with "; "
// ("" when it sent none).
struct CacheRequest {
  std::string user;
  std::string clientAddress;
  std::string userAgent;
  std::string cookieHeader;
};

// installDir is the resolved installation folder.
bool CacheAccessAllowed(const std::string& installDir, const CacheRequest& request);

// The session check of the cache gate: the Digest cookie must pass the
// user's session check for this client. It reads the session record without
// refreshing its access time.
bool SessionAllowsCacheRead(const CacheRequest& request);
