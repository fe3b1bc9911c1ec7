// An uploaded file made into a temporary file of the user's working folder,
// byte for byte as the browser sent it.
#pragma once
#include <cstddef>

#include "platform/cstring.h"

class CCommonInformation;

// Writes the content to a new "QNS" file and appends its path to files and
// fileName to names: 0, 20 (E_WORKFOLDER) or 21 (E_TEMPFILE; no file is
// left then).
int SaveUploadedFile(const CCommonInformation& information, const char* userName,
                     const char* content, size_t length, const char* fileName, CString& files,
                     CString& names);
