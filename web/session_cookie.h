// The Digest cookie: the header lines that set and clear it, and finding it
// in a request's Cookie header.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

// Format of the line that hands out a digest ("%s" is the digest).
extern const char kSetDigestCookieFormat[];
// The line that clears the cookie, with the same attributes.
extern const char kClearDigestCookie[];

// The value of the first cookie named Digest (in any letter case) in a Cookie
// header, a list of "name=value" entries separated by ';' and blanks. false
// when there is none.
bool FindDigestCookie(const char* cookieHeader, CString& digest);
