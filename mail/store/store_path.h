// Containment of paths in a user's store and cache folders. Deletions and
// renames inside the mail folders run only on paths that, resolved on disk
// (letter case, "." and "..", links), lie below the folder they belong to.
#pragma once
#include <string>

#include "platform/types.h"

// The absolute path on disk, with the links of its existing part resolved
// and "." and ".." removed; empty when it cannot be resolved.
std::string ResolveStorePath(const char* path);
// TRUE when path lies strictly below folder, both resolved.
BOOL IsPathInside(const char* path, const char* folder);
// TRUE when both name the same place once resolved.
BOOL IsSamePath(const char* a, const char* b);
