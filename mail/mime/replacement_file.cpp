/*
 * Writes into a file that mkstemp creates beside the target. Commit checks the stream, sets the
 * mode and renames the file over the target. Any failure, or destruction before Commit, unlinks
 * the temporary file and leaves the target as it was.
 */
#include "mail/mime/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kBufferSize = 1 << 16;

}  // namespace

CReplacementFile::~CReplacementFile() {
  Discard();
}

bool CReplacementFile::Open(const char* path, fsys::Visibility visibility) {
  Discard();
  diskPath_ = fsys::ToDiskPath(path);
  if (diskPath_.empty()) return false;
  std::vector<char> name(diskPath_.begin(), diskPath_.end());
  const char suffix[] = ".~XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof(suffix));  // with its NUL
  // mkstemp replaces the six X's and creates the file. The descriptor is closed, and the file is
  // reopened by path as a stream.
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  close(fd);
  tempPath_ = name.data();
  visibility_ = visibility;
  // buffer_ is declared before stream_, so it is destroyed after the stream that writes through
  // it.
  buffer_.reset(new char[kBufferSize]);
  stream_.rdbuf()->pubsetbuf(buffer_.get(), kBufferSize);
  stream_.open(tempPath_, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!stream_.is_open()) {
    Discard();
    return false;
  }
  return true;
}

bool CReplacementFile::Commit() {
  if (tempPath_.empty()) return false;
  stream_.flush();
  bool ok = stream_.good();
  stream_.close();
  ok = ok && !stream_.fail();
  // mkstemp creates the file as 0600, so the visibility's mode is applied before the file takes
  // the target's name.
  ok = ok && chmod(tempPath_.c_str(), fsys::FileMode(visibility_)) == 0;
  ok = ok && std::rename(tempPath_.c_str(), diskPath_.c_str()) == 0;
  if (!ok) {
    Discard();
    return false;
  }
  tempPath_.clear();
  return true;
}

void CReplacementFile::Discard() {
  if (stream_.is_open()) stream_.close();
  stream_.clear();
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
  tempPath_.clear();
}
