/*
 * Creates a temporary file beside the target with mkostemp and lets the caller write it through a
 * stream or the raw descriptor. Commit then renames it over the target, while CommitNew hard-links
 * it only where no target exists. Every way out, including the destructor and each failure, goes
 * through Discard, which drops the stream buffer and unlinks the temporary name.
 */
#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/descriptor_stream_buffer.h"

namespace {

const char kTempSuffix[] = ".~XXXXXX";

}  // namespace

CReplacementFile::~CReplacementFile() {
  Discard();
}

bool CReplacementFile::Open(const char* path, fsys::Visibility visibility, fsys::LastName last) {
  if (!Create(fsys::ToDiskPath(path, last), fsys::FileMode(visibility))) return false;
  // The stream writes through this buffer on the descriptor. FinishWriting removes it, so after
  // Sync or a commit the stream no longer writes.
  m_buffer = std::make_unique<CDescriptorStreamBuffer>(m_fd.Get());
  m_stream.rdbuf(m_buffer.get());
  m_stream.clear();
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
    // link fails with EEXIST rather than replacing an existing target, which tells kExists apart
    // from other failures.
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
  // mkostemp rewrites the six X of the suffix in place, so temp holds the created name afterwards.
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
  if (!m_buffer) return true;
  m_stream.flush();
  const bool ok = m_stream.good();
  m_stream.rdbuf(nullptr);
  m_buffer.reset();
  return ok;
}

// Some file systems report a failed write only when the file is closed.
bool CReplacementFile::CloseDescriptor() {
  if (m_fd.Get() < 0) return true;
  return close(m_fd.Release()) == 0;
}

void CReplacementFile::Discard() {
  m_stream.rdbuf(nullptr);
  m_buffer.reset();
  if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
  m_tempPath.clear();
  m_fd.Reset(-1);
}
