#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kBufferSize = 1 << 16;
const char kTempSuffix[] = ".~XXXXXX";

}  // namespace

CReplacementFile::~CReplacementFile() {
  Discard();
}

bool CReplacementFile::Open(const char* path, fsys::Visibility visibility, fsys::LastName last) {
  if (!Create(fsys::ToDiskPath(path, last), fsys::FileMode(visibility))) return false;
  m_buffer.reset(new char[kBufferSize]);
  m_stream.rdbuf()->pubsetbuf(m_buffer.get(), kBufferSize);
  m_stream.open(m_tempPath, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!m_stream.is_open()) {
    Discard();
    return false;
  }
  m_fd.Reset(-1);  // the stream writes through its own descriptor
  return true;
}

bool CReplacementFile::OpenOnDisk(const std::string& diskPath, unsigned mode) {
  return Create(diskPath, mode);
}

bool CReplacementFile::Sync() {
  return FinishWriting() && fsync(m_fd.Get()) == 0;
}

bool CReplacementFile::Commit() {
  if (!FinishWriting() || !CloseDescriptor() ||
      std::rename(m_tempPath.c_str(), m_diskPath.c_str()) != 0) {
    Discard();
    return false;
  }
  m_tempPath.clear();
  m_fd.Reset(-1);
  return true;
}

CReplacementFile::Placed CReplacementFile::CommitNew() {
  Placed placed = Placed::kFailed;
  if (FinishWriting() && CloseDescriptor()) {
    if (link(m_tempPath.c_str(), m_diskPath.c_str()) == 0) {
      placed = Placed::kPlaced;
    } else if (errno == EEXIST) {
      placed = Placed::kExists;
    }
  }
  Discard();  // the name that was linked stays
  return placed;
}

bool CReplacementFile::Create(const std::string& diskPath, unsigned mode) {
  Discard();
  if (diskPath.empty()) return false;
  std::string temp = diskPath + kTempSuffix;
  m_fd.Reset(mkostemp(&temp[0], O_CLOEXEC));
  if (m_fd.Get() < 0) return false;
  m_diskPath = diskPath;
  m_tempPath = temp;
  if (fchmod(m_fd.Get(), mode) != 0) {
    Discard();
    return false;
  }
  return true;
}

// Flushes the stream, when it is used; false when a write failed.
bool CReplacementFile::FinishWriting() {
  if (m_tempPath.empty()) return false;
  if (!m_stream.is_open()) return m_stream.good();
  m_stream.flush();
  bool ok = m_stream.good();
  m_stream.close();
  return ok && !m_stream.fail();
}

// Some file systems report a failed write only when the file is closed.
bool CReplacementFile::CloseDescriptor() {
  if (m_fd.Get() < 0) return true;
  return close(m_fd.Release()) == 0;
}

void CReplacementFile::Discard() {
  if (m_stream.is_open()) m_stream.close();
  m_stream.clear();
  if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
  m_tempPath.clear();
  m_fd.Reset(-1);
}
