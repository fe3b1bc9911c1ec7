// CAttachmentFileWriter::DecodeToFile: a part's body, transfer-decoded, into a file.
#include <memory>
#include <ostream>

#include "mail/mime/attachment_file_writer.h"
#include "mail/mime/base64_decoder.h"
#include "mail/mime/binhex_decoder.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/qp_decoder.h"
#include "mail/mime/uu_decoder.h"
#include "mail/mime/xx_decoder.h"
#include "platform/replacement_file.h"

namespace {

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

void CAttachmentFileWriter::DecodeToFile(const char* path) {
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kServed)) return;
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
    chain.Finish();  // every link writes to out, whose failure Commit sees
  } else {
    CopyLines(m_entity.GetBodyLines(), out);
  }
  file.Commit();  // a failed write leaves the old file
}

bool CAttachmentFileWriter::IsBinHexType() {
  return m_entity.GetContentType().CompareNoCase("application") == 0 &&
         m_entity.GetContentSubtype().CompareNoCase("mac-binhex40") == 0;
}
