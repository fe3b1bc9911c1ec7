#include "mail/mime/attachment_file_writer.h"

#include <cstring>
#include <memory>
#include <ostream>

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/path_utils.h"
#include "mail/mime/base64_decoder.h"
#include "mail/mime/binhex_decoder.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/qp_decoder.h"
#include "mail/mime/replacement_file.h"
#include "mail/mime/uu_decoder.h"
#include "mail/mime/xx_decoder.h"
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

// The cache location is made of message ids and part numbers; one holding a
// "." or ".." component (a damaged cache record) could climb out of base.
bool StaysInside(const CString& relative) {
  const char* s = relative.c_str();
  const size_t len = size_t(relative.GetLength());
  size_t start = 0, i = 0;
  for (;;) {
    if (i < len && s[i] != '\\' && s[i] != '/') {
      i += sjis::CharLength(s, i, len);
      continue;
    }
    CString component(s + start, int(i - start));
    if (component == "." || component == "..") return false;
    if (i == len) return true;
    start = ++i;
  }
}

void DecodeLines(const CLineList& lines, COutputFilter& decoder) {
  for (size_t i = 0; i < lines.size(); ++i) decoder.WriteText(lines.GetText(i));
}

// Parts without a decoder keep their line ends (7bit, 8bit, binary and anything
// unknown); NUL bytes inside a line are kept too.
void CopyLines(const CLineList& lines, std::ostream& out) {
  for (size_t i = 0; i < lines.size(); ++i) {
    out.write(lines.GetText(i), std::streamsize(lines.GetLength(i)));
    out.write("\r\n", 2);
  }
}

std::unique_ptr<COutputFilter> CreateFileDecoder(const CString& encoding, std::ostream& out) {
  if (encoding.CompareNoCase("base64") == 0) return std::make_unique<CBase64FileFilter>(out);
  if (encoding.CompareNoCase("quoted-printable") == 0) {
    return std::make_unique<CQuotedPrintableFileFilter>(out);
  }
  if (encoding.CompareNoCase("x-uuencode") == 0) return std::make_unique<CUudecodeFileFilter>(out);
  if (encoding.CompareNoCase("x-xxencode") == 0) return std::make_unique<CXxdecodeFileFilter>(out);
  return nullptr;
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
  if (!StaysInside(cacheLocation.GetPath())) return;
  if (!IsDirectory(folder.GetPath()) &&
      !CreateDirectoryTree(folder.GetPath(), fsys::Visibility::kServed)) {
    return;
  }
  DecodeToFile(location.GetPath());
}

bool CAttachmentFileWriter::DecodeToFile(const char* path) {
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kServed)) return false;
  std::ostream& out = file.GetStream();
  CString encoding;
  const bool hasEncoding = m_entity.FindHeader("Content-Transfer-Encoding") != nullptr;
  m_entity.GetRawHeaderValue("Content-Transfer-Encoding", encoding);
  encoding.TrimRight(" \t");
  COutputFilterChain chain;
  chain.Push(CreateFileDecoder(encoding, out));
  if (!chain.Head() && !hasEncoding && IsBinHexType()) {
    chain.Add<CBinHexFileFilter>(out);
  }
  if (chain.Head()) {
    DecodeLines(m_entity.GetBodyLines(), *chain.Head());
    if (!chain.Finish()) return false;  // the old file stays
  } else {
    CopyLines(m_entity.GetBodyLines(), out);
  }
  return file.Commit();
}

bool CAttachmentFileWriter::IsBinHexType() {
  return m_entity.GetContentType().CompareNoCase("application") == 0 &&
         m_entity.GetContentSubtype().CompareNoCase("mac-binhex40") == 0;
}
