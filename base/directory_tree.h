// Folder trees: make every missing folder of a path, remove a folder with its
// contents, empty a folder of its files. Created folders are 0700, or 0755
// for served ones (cache, htmlform).
#pragma once
#include "platform/file_system.h"
#include "platform/types.h"

// TRUE when the path, with one trailing "\" ignored, is an existing folder.
BOOL EnsureFolder(const char* path);
// Creates every missing folder of the path, stopping at the first that cannot
// be created (FALSE; nothing below it is made). Leading separators are the
// root and are never created. TRUE when the path then is a folder.
BOOL CreateDirectoryTree(const char* path,
                         fsys::Visibility visibility = fsys::Visibility::kPrivate);
// Creates every missing folder of the path, ignoring single failures; TRUE
// when the path then is a folder.
BOOL MakeFolderTree(const char* path, fsys::Visibility visibility = fsys::Visibility::kPrivate);
// Deletes the folder with everything in it; links inside are removed as links,
// never followed. Single failures are ignored; the result is that of removing
// the folder itself.
BOOL DeleteDirectoryTree(const char* path);
// Deletes the files of one folder and leaves its subfolders; FALSE when any
// deletion failed or the folder cannot be read.
BOOL DeleteFilesInDirectory(const char* path);
