// Texts that go into protocol command lines (user names, passwords, ids).
#pragma once
#include "platform/types.h"

// false for a text holding CR or LF (a NUL ends a C text): such a text would
// end the command line early and smuggle a second command to the server.
bool IsSafeProtocolArgument(const char* text);
