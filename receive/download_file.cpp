#include "receive/download_file.h"

#include <sodium.h>

#include <ostream>
#include <streambuf>

#include "base/path_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_name.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

const char kExtension[] = ".dwn";
constexpr int kNameTries = 8;
constexpr int kRandomBytes = 8;
// Longer ids are left out of the name, which must stay a valid file name.
constexpr int kLongestIdInName = 64;

// A stream over an open file that remembers whether any write failed.
class CFileStreamBuffer : public std::streambuf {
 public:
  explicit CFileStreamBuffer(CFile& file) : m_file(file) {
    setp(m_buffer, m_buffer + sizeof m_buffer);
  }
  bool Failed() const { return m_failed; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    int count = int(pptr() - pbase());
    if (count > 0 && !m_file.Write(pbase(), count)) m_failed = true;
    setp(m_buffer, m_buffer + sizeof m_buffer);
    return !m_failed;
  }

  CFile& m_file;
  char m_buffer[8192];
  bool m_failed = false;
};

// A name no other file of the folder has, created empty and open for writing.
bool CreateUniqueFile(const char* folder, const char* uid, CFile& file, CString& path) {
  if (sodium_init() < 0) return false;
  CString prefix;
  if (IsValidMessageKey(uid) && CString(uid).GetLength() <= kLongestIdInName) {
    prefix = CString(uid) + ".";
  }
  for (int i = 0; i < kNameTries; ++i) {
    unsigned char value[kRandomBytes];
    char hex[2 * kRandomBytes + 1];
    randombytes_buf(value, sizeof value);
    sodium_bin2hex(hex, sizeof hex, value, sizeof value);
    path = JoinPath(folder, prefix + hex + kExtension);
    if (file.Open(path, CFile::kCreateNew)) return true;
  }
  path.Empty();
  return false;
}

}  // namespace

BOOL WriteDownloadFile(CMimeEntity& entity, const char* folder, const char* uid, CString& path,
                       bool raw) {
  path.Empty();
  if (!folder || !*folder) return FALSE;
  CFile file;
  CString created;
  if (!CreateUniqueFile(folder, uid, file, created)) return FALSE;
  CFileStreamBuffer buffer(file);
  std::ostream stream(&buffer);
  entity.WriteToStream(stream, raw);
  stream.flush();
  // The file lives for one request: it needs no sync to the disk.
  bool written = !buffer.Failed() && stream.good();
  file.Close();
  if (!written) {
    fsys::RemoveFile(created);
    return FALSE;
  }
  path = created;
  return TRUE;
}

CDownloadFileRemover::~CDownloadFileRemover() {
  if (!m_path.IsEmpty()) fsys::RemoveFile(m_path);
}
