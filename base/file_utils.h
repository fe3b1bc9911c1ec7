// Existence tests and small file operations over the file layer.
#pragma once
#include "platform/file.h"
#include "platform/types.h"

// One read of up to n bytes: the number read, or 0 on failure.
int ReadFileBlock(CFile& file, void* buffer, int n);
// TRUE when a file or folder of that name exists.
BOOL FileExists(const char* path);
// TRUE when the path, without one trailing '\', '/' or ':', names a folder.
BOOL IsDirectory(const char* path);
// Moves the file to its name with the extension replaced by ".BAK", deleting
// an earlier backup first. FALSE when the file does not exist or the move fails.
BOOL RenameToBackup(const char* path);
