/*
 * Thin helpers over the fsys layer: a failed read counts as 0 bytes, the folder test drops one
 * trailing separator, and RenameToBackup derives a .BAK name beside the file and moves the file
 * there.
 */
#include "base/file_utils.h"

#include "base/path_utils.h"
#include "platform/cstring.h"
#include "platform/file_system.h"

int ReadFileBlock(CFile& file, void* buffer, int n) {
  int read = file.Read(buffer, n);
  return read < 0 ? 0 : read;
}

BOOL FileExists(const char* path) {
  return fsys::Exists(path);
}

BOOL IsDirectory(const char* path) {
  CString folder(path);
  // A path of length 1 is kept, so a lone root separator still names a folder.
  if (folder.GetLength() > 1 && EndsWithSeparator(folder)) {
    folder = folder.Left(folder.GetLength() - 1);
  }
  return fsys::IsDirectory(folder);
}

BOOL RenameToBackup(const char* path) {
  if (!FileExists(path)) return FALSE;
  CString backup(path);
  int dot = backup.ReverseFind('.');
  int separator = backup.ReverseFind('\\');
  if (backup.ReverseFind('/') > separator) separator = backup.ReverseFind('/');
  // The extension is cut only when the last dot lies after the last separator: "a\b.txt" becomes
  // "a\b.BAK", but "d.x\log" becomes "d.x\log.BAK".
  if (dot > separator) backup = backup.Left(dot);
  backup += ".BAK";
  if (FileExists(backup)) fsys::RemoveFile(backup);
  return fsys::Rename(path, backup);
}
