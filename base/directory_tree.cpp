/*
 * Builds and removes folder trees through the fsys layer. CreateDirectoryTree and MakeFolderTree
 * walk the path one character at a time with sjis::CharLength, so a separator byte inside a
 * double-byte character is never taken for a folder boundary, and they ask for each prefix that
 * ends before a separator. The first stops at the first prefix it cannot make. The second ignores
 * failures and lets the final folder test decide. Deletion hands the whole tree to
 * fsys::RemoveTree, or removes the non-folder entries of one listing one by one.
 */
#include "base/directory_tree.h"

#include <vector>

#include "base/file_utils.h"
#include "base/path_utils.h"
#include "platform/cstring.h"
#include "platform/sjis.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// A folder that another request made meanwhile counts as made.
bool CreateFolder(const char* path, fsys::Visibility visibility) {
  return fsys::MakeDirectory(path, visibility) || IsDirectory(path);
}

}  // namespace

BOOL EnsureFolder(const char* path) {
  CString folder(path);
  if (folder.IsEmpty()) return FALSE;
  // A one-character path is passed on unchanged, so a root "\" is not cut to an empty name.
  if (folder.GetLength() > 1) folder = RemoveBackslash(folder);
  return fsys::IsDirectory(folder);
}

BOOL CreateDirectoryTree(const char* path, fsys::Visibility visibility) {
  CString text(path);
  const char* s = text.c_str();
  size_t len = size_t(text.GetLength());
  size_t i = 0;
  while (i < len && IsSeparator(s[i])) ++i;  // the root
  // Each separator ends a prefix; for example "a\b\c" asks for "a", then "a\b", and the full path
  // comes after the loop.
  for (; i < len; i += sjis::CharLength(s, i, len)) {
    if (!IsSeparator(s[i])) continue;
    CString part = text.Left(int(i));
    if (!IsDirectory(part) && !CreateFolder(part, visibility)) return FALSE;
  }
  if (!IsDirectory(text) && !CreateFolder(text, visibility)) return FALSE;
  // Tested again, so TRUE means the path really is a folder and not only that every step reported
  // success.
  return IsDirectory(text);
}

BOOL MakeFolderTree(const char* path, fsys::Visibility visibility) {
  CString text = RemoveBackslash(path);
  if (text.IsEmpty()) return FALSE;
  // An existing path, folder or not, is not walked at all; a file of that name gives FALSE at the
  // end.
  if (!fsys::Exists(text)) {
    const char* s = text.c_str();
    size_t len = size_t(text.GetLength());
    for (size_t i = 0; i < len; i += sjis::CharLength(s, i, len)) {
      if (!IsSeparator(s[i])) continue;
      if (i + 1 < len && IsSeparator(s[i + 1])) {
        ++i;  // a doubled separator creates nothing
        continue;
      }
      // The result is ignored: a prefix that fails does not stop the walk, and only the final
      // IsDirectory decides the return.
      fsys::MakeDirectory(text.Left(int(i)), visibility);
    }
    fsys::MakeDirectory(text, visibility);
  }
  return fsys::IsDirectory(text);
}

BOOL DeleteDirectoryTree(const char* path) {
  return fsys::RemoveTree(path);
}

BOOL DeleteFilesInDirectory(const char* path) {
  std::vector<fsys::DirEntry> entries;
  if (!fsys::ListDirectory(path, entries)) return FALSE;
  bool ok = true;
  for (const fsys::DirEntry& entry : entries) {
    if (entry.IsDirectory()) continue;
    if (!fsys::RemoveFile(JoinPath(path, entry.name))) ok = false;
  }
  return ok;
}
