// Names from outside that become parts of paths. Each kind has one rule here,
// so every place that joins such a name refuses the same names.
#pragma once
#include "platform/types.h"

enum class NameKind {
  kUser,   // a user's folder under users; never one of the book folders there
  kLevel,  // a user level's folder under _default
};

// True when the name is one folder or file name of its kind: not empty, not
// "." or "..", no '\' (outside double-byte characters), '/', ':' or control
// byte, and only complete double-byte characters (a broken pair would reach
// the disk as a replacement character shared by other names). A user name is
// also none of the folders that hold the shared and level address books
// beside the users' own ("_common", "_level00" to "_level99", any case).
bool IsValidName(const char* name, NameKind kind);
