#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/descriptor_io.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;
const char kTempSuffix[] = ".~XXXXXX";

// The stream's buffer over the temporary file's descriptor (not owned). A
// failed write fails every later one, so the stream's state shows it.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : m_fd(fd), m_bytes(new char[kBufferSize]) {
    setp(m_bytes.get(), m_bytes.get() + kBufferSize);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  // Large writes skip the buffer.
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (count < std::streamsize(kBufferSize) - (pptr() - pbase())) {
      return std::streambuf::xsputn(data, count);
    }
    if (!Drain() || !fdio::WriteAll(m_fd, data, size_t(count))) {
      m_failed = true;
      return 0;
    }
    return count;
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const size_t count = size_t(pptr() - pbase());
    if (!m_failed && count > 0 && !fdio::WriteAll(m_fd, pbase(), count)) m_failed = true;
    setp(m_bytes.get(), m_bytes.get() + kBufferSize);
    return !m_failed;
  }

  int m_fd;
  std::unique_ptr<char[]> m_bytes;
  bool m_failed = false;
};

}  // namespace

CReplacementFile::~CReplacementFile() {
  Discard();
}

bool CReplacementFile::Open(const char* path, fsys::Visibility visibility, fsys::LastName last) {
  if (!Create(fsys::ToDiskPath(path, last), fsys::FileMode(visibility))) return false;
  m_buffer = std::make_unique<DescriptorBuffer>(m_fd.Get());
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
