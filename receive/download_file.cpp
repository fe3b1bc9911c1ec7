#include "receive/download_file.h"

#include <ostream>

#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_name.h"
#include "platform/descriptor_stream_buffer.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/unique_file.h"

namespace {

const char kExtension[] = ".dwn";
// Longer ids are left out of the name, which must stay a valid file name.
constexpr int kLongestIdInName = 64;

}  // namespace

BOOL WriteDownloadFile(CMimeEntity& entity, const char* folder, const char* uid, CString& path,
                       bool raw) {
  path.Empty();
  if (!folder || !*folder) return FALSE;
  // The message's id leads the name when it can be part of one.
  CString prefix;
  if (IsValidMessageKey(uid) && CString(uid).GetLength() <= kLongestIdInName) {
    prefix = CString(uid) + ".";
  }
  CFile file;
  CString created;
  if (!CreateUniqueFile(folder, prefix, kExtension, file, created)) return FALSE;
  CDescriptorStreamBuffer buffer(file.GetHandle());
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
