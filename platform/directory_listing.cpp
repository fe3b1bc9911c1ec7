// Folder listings in name order and the wildcard search over them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/cp932.h"
#include "platform/file_system.h"
#include "platform/sjis.h"

namespace {

// Sockets, pipes and devices all come out as kOther.
fsys::EntryType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return fsys::EntryType::kFile;
  if (S_ISDIR(mode)) return fsys::EntryType::kDirectory;
  if (S_ISLNK(mode)) return fsys::EntryType::kSymlink;
  return fsys::EntryType::kOther;
}

// The type comes from the entry itself, so a link reports kSymlink, but its size and time come
// from the target when the target can be read; a dangling link keeps its own. The entry fails only
// when the entry itself cannot be read.
bool ReadEntry(int dirFd, const char* diskName, fsys::DirEntry* entry) {
  struct stat st;
  if (fstatat(dirFd, diskName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  entry->type = TypeOf(st.st_mode);
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (fstatat(dirFd, diskName, &target, 0) == 0) st = target;
  }
  entry->size = st.st_size;
  entry->modified = st.st_mtime;
  return true;
}

// Single-byte characters match with ASCII case folded, double-byte ones byte for byte, and
// characters of different lengths never match.
bool SameChar(const char* a, size_t alen, const char* b, size_t blen) {
  if (alen != blen) return false;
  if (alen == 1) return sjis::ToLowerAscii(*a) == sjis::ToLowerAscii(*b);
  return std::memcmp(a, b, alen) == 0;
}

// Wildcard match stepping by characters; a '*' remembers where to resume when
// a later character fails.
bool MatchWildcards(const char* n, size_t nlen, const char* p, size_t plen) {
  // Tracing "a*c" against "abc": 'a' matches, '*' records starP=2 and starN=1, 'b' fails against
  // 'c', so starN becomes 2 and matching resumes at pattern index 2, where 'c' matches.
  size_t ni = 0, pi = 0;
  size_t starP = sjis::npos, starN = 0;
  while (ni < nlen) {
    if (pi < plen && p[pi] == '*') {
      starP = ++pi;
      starN = ni;
      continue;
    }
    if (pi < plen) {
      size_t pc = sjis::CharLength(p, pi, plen);
      size_t nc = sjis::CharLength(n, ni, nlen);
      if ((pc == 1 && p[pi] == '?') || SameChar(n + ni, nc, p + pi, pc)) {
        ni += nc;
        pi += pc;
        continue;
      }
    }
    if (starP == sjis::npos) return false;
    // The resume point moves by one whole character, so it never lands on a trail byte.
    starN += sjis::CharLength(n, starN, nlen);
    ni = starN;
    pi = starP;
  }
  while (pi < plen && p[pi] == '*') ++pi;
  return pi == plen;
}

// Position of the last separator of a pattern, or npos.
size_t LastSeparator(const std::string& s) {
  // Both separators count and the later one wins, so paths that mix them still split at their last
  // separator.
  size_t back = sjis::ReverseFindChar(s.data(), s.size(), '\\');
  size_t slash = sjis::ReverseFindChar(s.data(), s.size(), '/');
  if (back == sjis::npos) return slash;
  if (slash == sjis::npos) return back;
  return std::max(back, slash);
}

}  // namespace

namespace fsys {

bool MatchPattern(const char* name, const char* pattern) {
  size_t nlen = std::strlen(name), plen = std::strlen(pattern);
  if (MatchWildcards(name, nlen, pattern, plen)) return true;
  // A pattern ending in ".*" is tried again without those two characters, so "readme" matches
  // "readme.*".
  bool anyExtension = plen >= 2 && pattern[plen - 2] == '.' && pattern[plen - 1] == '*';
  return anyExtension && MatchWildcards(name, nlen, pattern, plen - 2);
}

bool ListDirectory(const char* folder, std::vector<DirEntry>& entries) {
  // The vector is cleared first, so it is empty after any failure.
  entries.clear();
  std::string disk = ToDiskPath(folder);
  if (disk.empty()) return false;
  DIR* dir = opendir(disk.c_str());
  if (!dir) return false;
  while (struct dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    std::string name = cp932::FromUtf8(e->d_name);
    // A name whose CP932 form does not convert back to the same bytes is skipped, since that form
    // would not lead back to the entry.
    if (cp932::ToUtf8(name) != e->d_name) continue;
    DirEntry entry;
    entry.name = CString(name);
    // Entries that cannot be read are left out, not listed with empty details.
    if (ReadEntry(dirfd(dir), e->d_name, &entry)) entries.push_back(entry);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return NameLess(a.name, b.name); });
  return true;
}

bool FindFiles(const char* pattern, std::vector<DirEntry>& entries) {
  entries.clear();
  std::string text(pattern ? pattern : "");
  size_t sep = LastSeparator(text);
  // "logs\*.txt" splits into folder "logs" and mask "*.txt"; a separator at position 0 leaves the
  // root, and no separator at all means the current folder.
  std::string folder = sep == sjis::npos ? "." : sep == 0 ? text.substr(0, 1) : text.substr(0, sep);
  std::string mask = sep == sjis::npos ? text : text.substr(sep + 1);
  // A pattern that ends in a separator has no mask and fails.
  if (mask.empty()) return false;
  std::vector<DirEntry> all;
  if (!ListDirectory(folder.c_str(), all)) return false;
  for (DirEntry& entry : all) {
    // Matches are moved out of all, which is discarded afterwards.
    if (MatchPattern(entry.name.c_str(), mask.c_str())) entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace fsys
