// CAttachmentFileWriter::DecodeToFile: a part's body, transfer-decoded, into a file.
#include <memory>
#include <ostream>

#include "mail/mime/attachment_file_writer.h"
#include "mail/mime/base64_decoder.h"
#include "mail/mime/binhex_decoder.h"
#include "mail/mime/boundary_line_end_filter.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/ostream_filter.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/qp_decoder.h"
#include "mail/mime/uu_decoder.h"
#include "mail/mime/xx_decoder.h"
#include "platform/replacement_file.h"

namespace {

// Lines still in the cache file stream through the decoder one at a time: a
// large attachment is never held whole, encoded or decoded.
bool DecodeLines(const CLineList& lines, COutputFilter& decoder) {
  return lines.ForEach([&decoder](const char* text, size_t) { decoder.WriteText(text); });
}

// Parts without a decoder keep their line ends (7bit, 8bit, binary and anything
// unknown); NUL bytes inside a line are kept too.
bool CopyLines(const CLineList& lines, COutputFilter& out) {
  return lines.ForEach([&out](const char* text, size_t length) {
    out.WriteBytes(text, int(length));
    out.WriteBytes("\r\n", 2);
  });
}

// Whether the decoded bytes are the part's lines with their line breaks: the
// encodings that carry their bytes in a form of their own add none.
bool KeepsLineBreaks(const CString& encoding) {
  return encoding.CompareNoCase("base64") != 0 && encoding.CompareNoCase("x-uuencode") != 0 &&
         encoding.CompareNoCase("x-xxencode") != 0;
}

std::unique_ptr<COutputFilter> CreateFileDecoder(const CString& encoding, COutputFilter* next) {
  if (encoding.CompareNoCase("base64") == 0) return std::make_unique<CBase64DecodeFilter>(next);
  if (encoding.CompareNoCase("quoted-printable") == 0) {
    return std::make_unique<CQuotedPrintableDecodeFilter>(next);
  }
  if (encoding.CompareNoCase("x-uuencode") == 0) return std::make_unique<CUudecodeFilter>(next);
  if (encoding.CompareNoCase("x-xxencode") == 0) return std::make_unique<CXxdecodeFilter>(next);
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
  COutputFilter* sink = &chain.Add<COstreamFilter>(out);
  if (!hasEncoding && IsBinHexType()) {
    chain.Add<CBinHexDecodeFilter>(sink);
  } else {
    // A part ends at the line break before its boundary; the whole message
    // ends with its last line. A multipart whose own boundary never came was
    // cut short by its parent's: its text is kept as it came.
    const bool unopened = m_entity.IsMultipart() && m_entity.GetPartCount() == 0;
    if (m_entity.GetDepth() > 0 && !unopened && KeepsLineBreaks(encoding)) {
      sink = &chain.Add<CBoundaryLineEndFilter>(sink);
    }
    chain.Push(CreateFileDecoder(encoding, sink));
  }
  bool whole;
  if (chain.Head() != sink) {
    whole = DecodeLines(m_entity.GetBodyLines(), *chain.Head());
  } else {
    whole = CopyLines(m_entity.GetBodyLines(), *sink);
  }
  chain.Finish();  // every link writes to out, whose failure Commit sees
  // A failed write, or a cache file that could not be read whole, leaves the
  // old file.
  if (whole) file.Commit();
}

bool CAttachmentFileWriter::IsBinHexType() {
  return m_entity.GetContentType().CompareNoCase("application") == 0 &&
         m_entity.GetContentSubtype().CompareNoCase("mac-binhex40") == 0;
}
