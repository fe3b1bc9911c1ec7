// File names of the files written into a body (inline uuencode and BinHex):
// whatever the mail says, the result is one plain name inside the part's
// folder; empty or dots-only names become "attach.dat".
#pragma once
#include <string>

#include "platform/cstring.h"

// The name of a "begin" line: its folder part dropped.
CString MakeUuencodeFileName(const std::string& name);
// The name of a BinHex header; a name without '.' gets the extension of its
// four-character type when the type is known (JPEG gives ".jpg").
CString MakeBinHexFileName(const std::string& name, const char* type);
