// The installation folder as the registry names it. Stands in for the
// configuration's own reading until the shared configuration object exists.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

// Registry key and value that name the installation folder.
inline constexpr const char* kProductKeyPath = "Software\\Korvalent\\Quorvane";
inline constexpr const char* kInstallValueName = "Target";

// TRUE when the value exists, fits its 259-byte buffer and is not empty.
BOOL ReadInstallFolder(CString& folder);

// The installation folder, or 19 (E_TARGETFOLDER) when it is unknown or is no
// existing folder.
int FindInstallFolder(CString& folder);
