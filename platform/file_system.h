// The file layer: every path the system holds is CP932 bytes with '\' (at a
// character boundary) or '/' as separators. Each call converts the path to the
// UTF-8 name on disk and resolves letter case the way NTFS ignores it: an
// existing path is used as it is; otherwise each missing component takes the
// first entry of its folder (in name order) that matches ignoring ASCII case,
// and components that match nothing keep the case they were given.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

namespace fsys {

// Who may read what the system creates: its own files are private; the cache
// and page folders are served to browsers.
enum class Visibility { kPrivate, kServed };

// Permission bits for created files and folders.
unsigned FileMode(Visibility visibility);    // 0600 or 0644
unsigned FolderMode(Visibility visibility);  // 0700 or 0755

// The components of a path, cut at '\' and '/' outside double-byte
// characters; empty components are dropped. absolute is set when the path
// begins with a separator.
std::vector<std::string> SplitPath(const char* path, bool* absolute);

// How the last name of a path is taken on disk: matched against its folder
// ignoring case as above, or as given, for a file about to be created whose
// caller knows no name of another case is there (so the folder is not read).
enum class LastName { kAnyCase, kAsGiven };

// The UTF-8 path on disk for a CP932 path, letter case resolved as above.
// An empty path stays empty (and names nothing).
std::string ToDiskPath(const char* path, LastName last = LastName::kAnyCase);
// The UTF-8 path on disk for a CP932 path with every name as written: what
// ToDiskPath gives whenever an entry of that spelling is there.
std::string LiteralDiskPath(const char* path);

// attempt(diskPath) on the path as written first and, only when that fails,
// on ToDiskPath's name for it where that differs: a path present as written
// costs no search for the letter case of its names. True when an attempt did.
template <class Attempt>
bool AsWrittenFirst(const char* path, Attempt attempt, LastName last = LastName::kAnyCase) {
  const std::string literal = LiteralDiskPath(path);
  if (!literal.empty() && attempt(literal)) return true;
  const std::string disk = ToDiskPath(path, last);
  return !disk.empty() && disk != literal && attempt(disk);
}

// The entry of a folder on disk (UTF-8) named name, or else the first one, in
// name order, that matches it ignoring ASCII case; false when there is none.
// *isLink, when given, tells whether the entry found is a symbolic link.
bool FindEntry(const std::string& folder, const std::string& name, std::string* found,
               bool* isLink = nullptr);

// The order of directory listings: ASCII letters without regard to case,
// then byte order (so the order is total).
bool NameLess(const CString& a, const CString& b);

// ASCII-case-insensitive match of a name against a pattern of '*' (any run of
// characters) and '?' (one character; a double-byte character counts as one).
// A pattern ending in ".*" also matches a name without that extension, so
// "*.*" matches every name.
bool MatchPattern(const char* name, const char* pattern);

enum class EntryType { kFile, kDirectory, kSymlink, kOther };

struct DirEntry {
  CString name;                        // CP932
  EntryType type = EntryType::kOther;  // of the entry itself: a link is never followed here
  int64_t size = 0;                    // of the file (a link's target when it has one)
  time_t modified = 0;                 // last modification, likewise
  bool IsFile() const { return type == EntryType::kFile; }
  bool IsDirectory() const { return type == EntryType::kDirectory; }
};

// The entries of a folder ("." and ".." left out) in name order. A name on
// disk that has no CP932 form is left out: it could not be named back.
// False when the folder cannot be read.
bool ListDirectory(const char* folder, std::vector<DirEntry>& entries);

// The entries matching the last component of pattern ("users\taro\*.mbc")
// in the folder before it, in name order. False when the folder cannot be read.
bool FindFiles(const char* pattern, std::vector<DirEntry>& entries);

// True when a file or folder of that name exists (links are followed).
bool Exists(const char* path);
bool IsDirectory(const char* path);
// last: kAsGiven for a file only ever made by its exact name, which spares
// a search of its folder for another letter case when it is missing.
bool IsFile(const char* path, LastName last = LastName::kAnyCase);
// Size and modification time of an existing file; false when it is missing.
bool GetFileStatus(const char* path, int64_t* size, time_t* modified);

// Deletes a file (a link itself, never its target); not a folder.
bool RemoveFile(const char* path);
// Moves a file or folder; fails when the target exists (unless it is the
// source itself under another letter case, which renames it to that case).
bool Rename(const char* from, const char* to);
// Moves a file over the target, replacing it (for write-then-rename).
bool RenameReplacing(const char* from, const char* to);
// Copies a regular file with its last-write time, as a new file of the given
// visibility written beside the target and moved into place, so the target
// is never seen half written. With failIfExists an existing target (or a
// link of that name) is left alone and the copy fails.
bool CopyFile(const char* from, const char* to, bool failIfExists,
              Visibility visibility = Visibility::kPrivate);
// Creates one folder (its parent must exist); fails when it exists.
bool MakeDirectory(const char* path, Visibility visibility = Visibility::kPrivate);
// Removes one empty folder.
bool RemoveDirectory(const char* path);
// Removes a folder with everything in it. Links inside are removed as links and
// never descended, and the folder itself must not be a link. Failures of single
// entries are ignored; the result is that of removing the folder itself.
bool RemoveTree(const char* path);

}  // namespace fsys
