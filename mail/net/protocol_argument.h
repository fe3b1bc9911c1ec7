// Texts that go into protocol command lines (user names, passwords, ids).
#pragma once
#include "platform/types.h"

// false for a text holding CR or LF (a NUL ends a C text): such a text would
// end the command line early and smuggle a second command to the server.
bool IsSafeProtocolArgument(const char* text);

// true for a message number or a UID as an IMAP4 command takes it: digits
// only, 1 to 4294967295. "1:*" or "2,3" would name other messages too.
bool IsMessageNumber(const char* text);
