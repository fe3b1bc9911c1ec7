// CAttachmentFileWriter::GetAttachmentFile: the decoded file of a part in the
// user's cache, made on first use.
#include "mail/mime/attachment_file_writer.h"

#include <cstring>

#include "base/file_utils.h"
#include "base/path_utils.h"
#include "mail/mime/cache_file_link.h"
#include "mail/mime/mime_entity.h"
#include "platform/confined_path.h"
#include "platform/sjis.h"

namespace {

// The text after the last '\', '/' or ':', so that a name from the mail can
// never leave the part's folder.
CString LastNameComponent(const CString& name) {
  const char* s = name.c_str();
  const size_t len = size_t(name.GetLength());
  size_t start = 0;
  for (size_t i = 0; i < len; i += sjis::CharLength(s, i, len)) {
    if (s[i] == '\\' || s[i] == '/' || s[i] == ':') start = i + 1;
  }
  CString last(s + start, int(len - start));
  if (last == "." || last == "..") last.Empty();
  return last;
}

}  // namespace

CAttachmentFileWriter::CAttachmentFileWriter(CMimeEntity& entity) : m_entity(entity) {}

void CAttachmentFileWriter::GetAttachmentFile(const CFolderLocation& base,
                                              CFolderLocation& location) {
  const CFolderLocation& cacheLocation = m_entity.GetCacheLocation();
  const CFolderLocation folder(JoinPath(base.GetPath(), cacheLocation.GetPath()),
                               JoinUrlPath(base.GetUrl(), cacheLocation.GetUrl()));
  const CString name = LastNameComponent(m_entity.GetAttachmentFileName());
  location = CFolderLocation::Join(folder, name);
  // A part without a cache location of its own would decode into the cache
  // root that every message shares.
  if (base.GetPath().IsEmpty() || cacheLocation.GetPath().IsEmpty() || name.IsEmpty() ||
      FileExists(location.GetPath())) {
    return;
  }
  // The cache location is made of message ids and part numbers; one holding
  // a "." or ".." component (a damaged cache record) could climb out of base.
  if (!confined::HasNoDotComponent(cacheLocation.GetPath())) return;
  if (!MakeCacheFolder(folder.GetPath())) return;
  DecodeToFile(location.GetPath());
}
