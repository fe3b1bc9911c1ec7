// FileVersion: what tells one content of a file from the next, for a copy
// kept in memory that must be read again once the file changes: device and
// inode (a replace-by-rename gives a new inode), size and the modification
// time to the nanosecond (an edit in place) and the status change time, which
// moves on every write even when the modification time is put back.
#pragma once
#include <cstdint>

struct stat;

struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;

  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
  }
  bool operator!=(const FileVersion& other) const { return !(*this == other); }
  // True when the file was last changed long enough ago that a change made
  // from now on gets another time stamp: file systems stamp with a coarse
  // clock, and two writes in one tick would otherwise look alike.
  bool IsSettled() const;
};

// The version a file status tells.
FileVersion VersionOfStatus(const struct stat& status);
// The version of an open regular file; false for another kind of file or
// when it cannot be read.
bool GetFileVersion(int fd, FileVersion& version);
// The version of the regular file at a path on disk (UTF-8, links followed);
// false when there is none.
bool GetPathVersion(const char* diskPath, FileVersion& version);
// The same, a link in the last place not followed (a link is no regular file).
bool GetEntryVersion(const char* diskPath, FileVersion& version);
// The version of the regular file at relative below the open folder
// folderFd, a link in the last place not followed; false when there is none.
bool GetVersionBelow(int folderFd, const char* relative, FileVersion& version);
