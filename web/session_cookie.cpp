/*
 * Holds the Digest cookie's header lines and scans a Cookie header, one ';'-separated entry at a
 * time, for that cookie.
 */
#include "web/session_cookie.h"

#include <strings.h>

#include <cstring>

const char kSetDigestCookieFormat[] =
    "Set-Cookie: Digest=%s; path=/; HttpOnly; SameSite=Strict\r\n";
const char kClearDigestCookie[] = "Set-Cookie: Digest=; path=/; HttpOnly; SameSite=Strict\r\n";

namespace {

const char kCookieName[] = "Digest";
const char kBlanks[] = " \t";

}  // namespace

bool FindDigestCookie(const char* cookieHeader, CString& digest) {
  if (!cookieHeader) return false;
  const char* p = cookieHeader;
  while (*p) {
    p += std::strspn(p, kBlanks);
    size_t entry = std::strcspn(p, ";");
    // The '=' is sought only within this entry, so an entry without one is passed over.
    const char* equals = static_cast<const char*>(std::memchr(p, '=', entry));
    if (equals) {
      // Example: in "Digest = ab " blanks trim the name to six letters and the value to "ab".
      size_t nameLength = size_t(equals - p);
      while (nameLength > 0 && std::strchr(kBlanks, p[nameLength - 1])) --nameLength;
      if (nameLength == sizeof kCookieName - 1 && strncasecmp(p, kCookieName, nameLength) == 0) {
        CString value(equals + 1, int(p + entry - equals - 1));
        value.Trim();
        digest = value;
        return true;
      }
    }
    p += entry;
    if (*p == ';') ++p;
  }
  return false;
}
