// A file name from a request that names a file of the user's cache folder
// (an embedded message the renderer saved, "srv/inbox/id/2/message.dat").
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

struct CacheFileName {
  CString strRelative;  // the name with "." and ".." worked out, '\' between components
  CString strFolder;    // its folder part, "" for a file at the top
  CString strBaseName;  // the file name without folder and extension
};

// Reads the name ('/' and '\' both separate; "." and ".." are worked out
// within the name itself). false when nothing is left of it or it climbs
// above its top. The caller still checks the joined path on disk, where
// links may lead elsewhere.
bool SplitCacheFileName(const char* fileName, CacheFileName& name);
