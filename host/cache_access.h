// Whether a file of users/<user>/cache may go to a request. Cache files are
// the user's decoded mail parts, so they follow the user's session: with
// cookies in use (UseCookie, the default) the request's Digest cookie must
// pass that user's session check; with UseCookie off there is no cookie to
// check and the files are served to anyone who knows their names.
#pragma once
#include <string>

// installDir is the resolved installation folder; cookieHeader the request's
// Cookie header(s) joined with "; " ("" when it sent none).
bool CacheAccessAllowed(const std::string& installDir, const std::string& user,
                        const std::string& cookieHeader);

// The session check of the cache gate. It reads the user's session record
// without refreshing its access time. Until the session record joins the
// server it lets nothing through.
bool SessionAllowsCacheRead(const std::string& installDir, const std::string& user,
                            const std::string& cookieHeader);
