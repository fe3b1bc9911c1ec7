// APOP (RFC 1939): a server that offers it puts a timestamp "<...>" in its
// greeting, and the client proves the secret by sending the MD5 digest of the
// timestamp followed by the secret instead of the secret itself.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

// The greeting's text from its first '<' to the next '>', both included;
// false (timestamp left as it was) when there is none.
bool GetTimestamp(const char* greeting, CString& timestamp);

// 32 lowercase hex digits of MD5(timestamp + secret), over any length.
CString MakeApopDigest(const char* timestamp, const char* secret);
