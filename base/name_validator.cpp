#include "base/name_validator.h"

#include <strings.h>

#include <cstring>

#include "platform/sjis.h"

namespace {

bool IsTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// One path component: no separator, drive mark or control byte anywhere, and
// every lead byte followed by a real trail byte.
bool IsSingleComponent(const char* name) {
  size_t len = std::strlen(name);
  if (len == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (sjis::IsLeadByte(c)) {
      if (i + 1 >= len || !IsTrailByte(static_cast<unsigned char>(name[i + 1]))) return false;
      ++i;  // a trail byte 0x5C is part of the character, not a separator
      continue;
    }
    if (c == '\\' || c == '/' || c == ':' || IsControlByte(c)) return false;
  }
  return true;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The users folder also holds _common and _levelNN: a user of such a name
// would own the shared books, or the level's.
bool IsBookFolderName(const char* name) {
  if (strcasecmp(name, "_common") == 0) return true;
  return std::strlen(name) == 8 && strncasecmp(name, "_level", 6) == 0 && IsDigit(name[6]) &&
         IsDigit(name[7]);
}

}  // namespace

bool IsValidName(const char* name, NameKind kind) {
  if (!name) return false;
  switch (kind) {
    case NameKind::kUser:
      return IsSingleComponent(name) && !IsBookFolderName(name);
    case NameKind::kLevel:
      return IsSingleComponent(name);
  }
  return false;
}
