#include "mail/store/mailbox_name.h"

#include <cstring>
#include <string>

#include "platform/cp932.h"
#include "platform/sjis.h"

namespace {

// Room for ".mbc" and the temporary suffix of a replaced file within the 255
// bytes a name may take on disk (names on disk are UTF-8).
constexpr size_t kMaxKeyOnDisk = 200;

bool IsTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// One path component of length n: no separator, drive mark or control byte,
// and every lead byte followed by a real trail byte.
bool IsComponent(const char* name, size_t n, bool leadingDotAllowed) {
  if (n == 0 || (n == 1 && name[0] == '.') || (n == 2 && name[0] == '.' && name[1] == '.')) {
    return false;
  }
  if (!leadingDotAllowed && name[0] == '.') return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (sjis::IsLeadByte(c)) {
      if (i + 1 >= n || !IsTrailByte(static_cast<unsigned char>(name[i + 1]))) return false;
      ++i;  // a trail byte 0x5C belongs to its character
      continue;
    }
    if (c == '\\' || c == '/' || c == ':' || IsControlByte(c)) return false;
  }
  return true;
}

}  // namespace

bool IsValidMailboxName(const char* name) {
  if (!name) return false;
  const size_t length = std::strlen(name);
  if (length == 0 || length > size_t(kMaxMailboxName)) return false;
  size_t start = 0;
  for (;;) {
    size_t slash = sjis::FindChar(name, length, '/', start);
    size_t end = slash == sjis::npos ? length : slash;
    if (!IsComponent(name + start, end - start, false)) return false;
    if (slash == sjis::npos) return true;
    start = slash + 1;
  }
}

bool IsValidMailboxComponent(const char* name) {
  if (!name) return false;
  const size_t length = std::strlen(name);
  return length <= size_t(kMaxMailboxName) && IsComponent(name, length, false);
}

bool IsValidMessageKey(const char* key) {
  if (!key) return false;
  const size_t length = std::strlen(key);
  if (!IsComponent(key, length, true)) return false;
  return cp932::ToUtf8(std::string(key, length)).size() <= kMaxKeyOnDisk;
}

bool IsPermanentMailbox(const char* name) {
  if (!name) return false;
  const size_t length = std::strlen(name);
  for (const char* permanent : {"inbox", "trash"}) {
    if (sjis::CompareNoCase(name, length, permanent, std::strlen(permanent)) == 0) return true;
  }
  return false;
}
