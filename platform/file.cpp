/*
 * Implements CFile over a raw descriptor. Open turns the path into a disk path through fsys, opens
 * it with OpenFlags plus O_CLOEXEC and refuses folders; for a regular file opened to read it keeps
 * the FileVersion found then, so GetVersion has no need to ask again. Adopt takes a descriptor
 * opened elsewhere. Read, Write, open and SetLength retry after signals; Close resets both the
 * descriptor and the kept version, and the destructor calls it.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

namespace {

int OpenFlags(CFile::OpenMode mode) {
  switch (mode) {
    case CFile::kRead:
      return O_RDONLY;
    case CFile::kReadWrite:
      return O_RDWR;
    case CFile::kOpenOrCreate:
      return O_RDWR | O_CREAT;
    case CFile::kWrite:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case CFile::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
    case CFile::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  // Reached only by a value outside the enum, which then opens read-only.
  return O_RDONLY;
}

}  // namespace

CFile::~CFile() {
  // The qualified call runs this class's Close, whatever a derived class overrides.
  CFile::Close();
}

void CFile::Adopt(FileDescriptor* file) {
  Close();
  // Closing first frees the descriptor held before; m_fd takes whatever Release gives, negative
  // included.
  m_fd = file->Release();
}

void CFile::Adopt(FileDescriptor* file, const FileVersion& version) {
  Adopt(file);
  // An invalid adopted descriptor keeps no version.
  if (m_fd < 0) return;
  m_openVersion = version;
  m_bVersionKept = true;
}

int CFile::OpenOnDisk(const std::string& disk, OpenMode mode, fsys::Visibility visibility) {
  int fd;
  do {
    // The mode bits matter only when O_CREAT actually makes the file.
    fd = open(disk.c_str(), OpenFlags(mode) | O_CLOEXEC, fsys::FileMode(visibility));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool CFile::Open(const char* path, OpenMode mode, fsys::Visibility visibility) {
  Close();
  // A file opened as it is, never made, is tried by its name as written
  // first; one that may be made goes where ToDiskPath names it.
  int fd = -1;
  auto openOnDisk = [&](const std::string& disk) {
    fd = OpenOnDisk(disk, mode, visibility);
    return fd >= 0;
  };
  if (mode == kRead || mode == kReadWrite) {
    fsys::AsWrittenFirst(path, openOnDisk);
  } else {
    const std::string disk = fsys::ToDiskPath(path);
    if (!disk.empty()) openOnDisk(disk);
  }
  if (fd < 0) return false;
  struct stat st;
  // A failed fstat is refused like a folder, and the descriptor is closed so it does not leak.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);  // a folder is no file
    return false;
  }
  m_fd = fd;
  // Nothing written through this file changes it while it is open.
  m_bVersionKept = mode == kRead && S_ISREG(st.st_mode);
  if (m_bVersionKept) m_openVersion = VersionOfStatus(st);
  return true;
}

bool CFile::GetVersion(FileVersion& version) const {
  // With no kept version the descriptor is asked now, so a file being written reports its current
  // state.
  if (!m_bVersionKept) return GetFileVersion(m_fd, version);
  version = m_openVersion;
  return true;
}

void CFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_bVersionKept = false;
}

int CFile::Read(void* buffer, int count) {
  if (m_fd < 0 || count < 0) return -1;
  // ReadSome returns at most count, which fits in an int.
  return int(fdio::ReadSome(m_fd, buffer, size_t(count)));
}

bool CFile::Write(const void* data, int count) {
  if (m_fd < 0 || count < 0) return false;
  return fdio::WriteAll(m_fd, data, size_t(count));
}

int64_t CFile::Seek(int64_t offset, SeekOrigin origin) {
  if (m_fd < 0) return -1;
  // Any origin other than kBegin or kCurrent means the end of the file.
  int whence = origin == kBegin ? SEEK_SET : origin == kCurrent ? SEEK_CUR : SEEK_END;
  off_t pos = lseek(m_fd, off_t(offset), whence);
  return pos < 0 ? -1 : int64_t(pos);
}

int64_t CFile::GetLength() const {
  struct stat st;
  if (m_fd < 0 || fstat(m_fd, &st) != 0) return -1;
  return int64_t(st.st_size);
}

bool CFile::SetLength(int64_t length) {
  if (m_fd < 0 || length < 0) return false;
  int result;
  do {
    result = ftruncate(m_fd, off_t(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool CFile::Flush() {
  // fsync reaches the disk, not just the kernel cache; a closed file gives false.
  return m_fd >= 0 && fsync(m_fd) == 0;
}

bool ReadWholeFile(const char* path, std::string& out) {
  CFile file;
  // out is appended to, never cleared, and after a failed read it may hold part of the file.
  return file.Open(path, CFile::kRead) && fdio::ReadToEnd(file.GetHandle(), out);
}
