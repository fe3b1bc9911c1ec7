#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/cp932.h"
#include "platform/sjis.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// isLink, when given, is set from the same lstat.
bool Present(const std::string& diskPath, bool* isLink = nullptr) {
  struct stat st;
  bool present = lstat(diskPath.c_str(), &st) == 0;
  if (isLink) *isLink = present && S_ISLNK(st.st_mode);
  return present;
}

std::string Child(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Equal ignoring ASCII case. In UTF-8 every byte of a non-ASCII character is
// 0x80 or above, so folding ASCII bytes never touches one.
bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (sjis::ToLowerAscii(a[i]) != sjis::ToLowerAscii(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// The entry of folder that matches name ignoring case and comes first in name
// order. Names equal but for ASCII case are ordered by their bytes alike in
// UTF-8 and CP932, so the byte order of the UTF-8 names gives the answer.
bool FindNoCase(const std::string& folder, const std::string& name, std::string* match) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (struct dirent* e = readdir(dir)) {
    if (!EqualNoCase(name, e->d_name)) continue;
    if (!found || *match > e->d_name) *match = e->d_name;
    found = true;
  }
  closedir(dir);
  return found;
}

}  // namespace

namespace fsys {

unsigned FileMode(Visibility visibility) {
  return visibility == Visibility::kServed ? 0644 : 0600;
}

unsigned FolderMode(Visibility visibility) {
  return visibility == Visibility::kServed ? 0755 : 0700;
}

std::vector<std::string> SplitPath(const char* path, bool* absolute) {
  std::vector<std::string> parts;
  std::string text(path ? path : "");
  *absolute = !text.empty() && IsSeparator(text[0]);
  std::string part;
  for (size_t i = 0; i < text.size();) {
    size_t n = sjis::CharLength(text.data(), i, text.size());
    if (n == 1 && IsSeparator(text[i])) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.append(text, i, n);
    }
    i += n;
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool FindEntry(const std::string& folder, const std::string& name, std::string* found,
               bool* isLink) {
  if (Present(Child(folder, name), isLink)) {
    *found = name;
    return true;
  }
  if (!FindNoCase(folder, name, found)) return false;
  // The entry may have gone since it was listed; then it counts as a link,
  // so a caller never takes it for a plain entry.
  if (isLink && !Present(Child(folder, *found), isLink)) *isLink = true;
  return true;
}

// The disk form of a path of ASCII characters only: its names as they are,
// one '/' between them, with no split into a list and no conversion.
std::string AsciiDiskPath(const char* path) {
  const bool absolute = IsSeparator(path[0]);
  std::string literal = absolute ? "/" : "";
  const char* p = path;
  while (*p) {
    while (*p && IsSeparator(*p)) ++p;
    const char* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    if (p == start) break;
    if (!literal.empty() && literal.back() != '/') literal += '/';
    literal.append(start, size_t(p - start));
  }
  return literal;
}

std::string LiteralDiskPath(const char* path) {
  if (!path || !*path) return std::string();
  if (cp932::IsAscii(path)) return AsciiDiskPath(path);
  bool absolute = false;
  const std::vector<std::string> parts = SplitPath(path, &absolute);
  std::string literal = absolute ? "/" : "";
  for (const std::string& part : parts) literal = Child(literal, cp932::ToUtf8(part));
  return literal;
}

std::string ToDiskPath(const char* path, LastName last) {
  if (!path || !*path) return std::string();
  bool absolute = false;
  std::vector<std::string> parts = SplitPath(path, &absolute);
  if (parts.empty()) return absolute ? "/" : "";
  std::string parent = absolute ? "/" : "";
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    parts[i] = cp932::ToUtf8(parts[i]);
    parent = Child(parent, parts[i]);
  }
  parts.back() = cp932::ToUtf8(parts.back());
  const std::string literal = Child(parent, parts.back());
  if (last == LastName::kAnyCase && Present(literal)) return literal;
  // Where the folder exists as written, only the last name may need its case.
  if (parts.size() == 1 || Present(parent)) {
    std::string match;
    if (last == LastName::kAsGiven || !FindNoCase(parent, parts.back(), &match)) return literal;
    return Child(parent, match);
  }

  std::string resolved = absolute ? "/" : "";
  bool missing = false;  // below a component that matched nothing, all is new
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string next = Child(resolved, parts[i]);
    const bool search = last == LastName::kAnyCase || i + 1 < parts.size();
    if (!missing && search && !Present(next)) {
      std::string match;
      if (FindNoCase(resolved, parts[i], &match)) {
        next = Child(resolved, match);
      } else {
        missing = true;
      }
    }
    resolved = next;
  }
  return resolved;
}

bool NameLess(const CString& a, const CString& b) {
  int c = sjis::CompareNoCase(a.c_str(), size_t(a.GetLength()), b.c_str(), size_t(b.GetLength()));
  return c != 0 ? c < 0 : a.str() < b.str();
}

}  // namespace fsys
