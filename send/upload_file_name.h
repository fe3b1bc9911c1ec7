// The name an attachment of a posted form goes out under. A browser may send
// the full path of its own file system, and the name ends up in a header
// parameter and in the recipient's file system.
#pragma once
#include "platform/cstring.h"

// The last component of name (after '\' or '/', double-byte aware), without
// control bytes and double quotes; "attach.dat" when nothing is left.
CString MakeUploadFileName(const char* name);
