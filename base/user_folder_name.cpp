#include "base/user_folder_name.h"

#include <string>

#include "platform/cp932.h"
#include "platform/file_system.h"
#include "platform/sjis.h"

namespace {

const char kEscapeMark = ':';
const char kByteMark = '_';

bool IsKept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '@';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The name reaches the disk as itself: its UTF-8 form names it alone.
bool RoundTrips(const std::string& name, const std::string& utf8) {
  return cp932::FromUtf8(utf8) == name;
}

// A capital ASCII letter outside double-byte characters.
bool HasCapital(const std::string& name) {
  for (size_t i = 0; i < name.size();) {
    size_t n = sjis::CharLength(name.data(), i, name.size());
    if (n == 1 && name[i] >= 'A' && name[i] <= 'Z') return true;
    i += n;
  }
  return false;
}

enum class Presence { kNone, kExact, kOtherCase };

Presence Find(const std::string& diskFolder, const std::string& utf8) {
  std::string found;
  if (diskFolder.empty() || !fsys::FindEntry(diskFolder, utf8, &found)) return Presence::kNone;
  return found == utf8 ? Presence::kExact : Presence::kOtherCase;
}

}  // namespace

CString EscapedUserFolderName(const char* loginName) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(1, kEscapeMark);
  for (const char* p = loginName ? loginName : ""; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (IsKept(c)) {
      out += char(c);
    } else {
      out += kByteMark;
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return CString(out.c_str());
}

namespace {

// capitalsPlain: a name with capitals may take its own name when no folder
// differs from it only in case; otherwise such names are always escaped, so
// two of them made at once can never meet.
// present: set when the folder of the name returned is there.
CString FolderNameFor(const char* parent, const char* folderName, bool capitalsPlain,
                      bool* present = nullptr) {
  if (present) *present = false;
  const std::string name(folderName ? folderName : "");
  const std::string utf8 = cp932::ToUtf8(name);
  const std::string disk = fsys::ToDiskPath(parent);
  const bool plain = RoundTrips(name, utf8);
  if (plain && Find(disk, utf8) == Presence::kExact) {
    if (present) *present = true;
    return CString(name.c_str());
  }
  const CString escaped = EscapedUserFolderName(name.c_str());
  if (!plain || (!capitalsPlain && HasCapital(name))) return escaped;
  // A missing plain folder would be taken, case ignored, for another name's.
  if (Find(disk, cp932::ToUtf8(escaped.str())) == Presence::kExact) {
    if (present) *present = true;
    return escaped;
  }
  if (Find(disk, utf8) == Presence::kOtherCase) return escaped;
  return CString(name.c_str());
}

}  // namespace

CString UserFolderName(const char* parent, const char* loginName, bool* present) {
  return FolderNameFor(parent, loginName, false, present);
}

CString ExactFolderName(const char* parent, const char* name) {
  return FolderNameFor(parent, name, true);
}

bool LoginNameOfFolder(const char* folderName, CString& loginName) {
  const std::string folder(folderName ? folderName : "");
  if (folder.empty() || folder[0] != kEscapeMark) {
    loginName = folder.c_str();
    return !folder.empty();
  }
  std::string name;
  for (size_t i = 1; i < folder.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(folder[i]);
    if (IsKept(c)) {
      name += char(c);
      continue;
    }
    if (c != kByteMark || i + 2 >= folder.size()) return false;
    int high = HexValue(folder[i + 1]);
    int low = HexValue(folder[i + 2]);
    if (high < 0 || low < 0) return false;
    name += char(high << 4 | low);
    i += 2;
  }
  // Only the one spelling the escape gives stands for the name.
  if (EscapedUserFolderName(name.c_str()) != CString(folder.c_str())) return false;
  loginName = name.c_str();
  return true;
}
