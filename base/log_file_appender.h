// Appends lines to a log file shared by every request of every module: each
// line is written under an exclusive lock on the file, and a file that has
// reached its size limit is moved to a numbered backup first.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

struct LogFileOptions {
  CString path;
  DWORD sizeLimit = 0;  // bytes; 0: no limit
  int backupCount = 1;  // backups numbered 0 to backupCount - 1
  int timeout = 0;      // seconds of waiting for a busy file
};

// The log path with its extension replaced by "." and the number in three
// digits (".000" for 0).
CString MakeLogBackupPath(const char* logPath, int number);

// Writes the bytes at the end of the file. A file locked by another writer is
// tried again once a second, up to timeout times; a file that another writer
// moved away while this one waited is opened again under its name. When the
// file holds at least sizeLimit bytes it becomes the first free backup (or
// backup 0 when all are taken), still under the lock, and the line starts a
// new file. A line that cannot be written whole is cut back out of the file
// (the file is opened for appending, so the line goes out in one write).
// False when the line is lost.
bool AppendLogFile(const LogFileOptions& options, const char* bytes, int length);
