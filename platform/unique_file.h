// A new file of a name no other file of its folder has: the files one request
// writes for itself (a download, an attachment on its way out). The name is
// the prefix, random hexadecimal digits and the extension; the file is made
// with O_EXCL under the folder as resolved on disk, so it never opens an
// existing file or a link of that name, and a taken name is tried again.
#pragma once
#include "platform/cstring.h"
#include "platform/file.h"

// folder: an existing folder of the file layer (CP932). True with file open
// for writing (mode 0600) and path naming it (the folder, '\', the name);
// false, with path empty, when the folder is missing or no name was free.
bool CreateUniqueFile(const char* folder, const char* prefix, const char* extension, CFile& file,
                      CString& path);
