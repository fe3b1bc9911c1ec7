/*
 * Writes the message parts that carry files. WriteAttachmentPart opens the file, keeps only the
 * file-name part of the name, and settles the encode type. It then writes the part header from
 * FormOf and the body through Encode, which hands off to the encoders in attachment_encoders.h.
 * WriteFilePart writes a single Content-Type header and copies the file through CopyFileLines,
 * where CLineEndWriter turns every line end into CR LF.
 */
#include "mail/mime/attachment_part.h"

#include "base/path_utils.h"
#include "base/text_file.h"
#include "mail/mime/attachment_encoders.h"
#include "mail/mime/message_composer.h"
#include "mail/mime/message_headers.h"
#include "mail/mime/name_parameters.h"

namespace {

const char kOctetStream[] = "octet-stream";
const char kBinHex[] = "mac-binhex40";
// Size of the stack block CopyFileLines reads into; a line may span blocks, which CLineEndWriter
// handles.
const int kBlockSize = 4096;

// How one encode type leaves: its part header and its encoder.
struct PartForm {
  const char* subtype;   // of "application/", or nullptr for text/plain
  const char* transfer;  // Content-Transfer-Encoding, or nullptr for none
};

// Quoted-printable and BinHex pick their form by the file's content when the
// type leaves the choice open.
int ResolveType(int encodeType, CFile& file) {
  // Only the two open choices depend on content; IsBinaryFile picks the binary form, otherwise the
  // text form, and every other type passes through unchanged.
  if (encodeType == kEncodeBinHex)
    return IsBinaryFile(file) ? kEncodeBinHexBinary : kEncodeBinHexText;
  if (encodeType == kEncodeQuotedPrintable)
    return IsBinaryFile(file) ? kEncodeQuotedPrintableBinary : kEncodeQuotedPrintableText;
  return encodeType;
}

PartForm FormOf(int type) {
  switch (type) {
    case kEncodeUuencode:
      return {kOctetStream, "x-uuencode"};
    case kEncodeXxencode:
      return {kOctetStream, "x-xxencode"};
    case kEncodeBinHexText:
    case kEncodeBinHexBinary:
      // BinHex carries its own encoding in the body, so no Content-Transfer-Encoding field is
      // written.
      return {kBinHex, nullptr};
    case kEncodeQuotedPrintableText:
      return {nullptr, "quoted-printable"};
    case kEncodeQuotedPrintableBinary:
      return {kOctetStream, "quoted-printable"};
    case kEncodeBtoa:
    case kEncodeBtoa5:
      return {kOctetStream, "x-btoa"};
    // Base64 is the default here and in Encode, so an unknown type still gets a header that
    // matches its encoder.
    default:
      return {kOctetStream, "base64"};
  }
}

bool Encode(int type, CFile& file, const CString& name, COutputFilter* out) {
  switch (type) {
    case kEncodeUuencode:
      return UuencodeFile(out, file, name);
    case kEncodeXxencode:
      return XxencodeFile(out, file, name);
    case kEncodeBinHexText:
    case kEncodeBinHexBinary:
      return BinHexFile(out, file, name, type == kEncodeBinHexText);
    case kEncodeQuotedPrintableText:
    case kEncodeQuotedPrintableBinary:
      return QuotedPrintableFile(out, file, type == kEncodeQuotedPrintableText);
    case kEncodeBtoa:
    case kEncodeBtoa5:
      // kEncodeBtoa asks for the classic form; kEncodeBtoa5 asks for version 5, which carries the
      // name.
      return BtoaFile(out, file, name, type == kEncodeBtoa);
    default:
      return Base64File(out, file);
  }
}

void WritePartHeader(const PartForm& form, const CString& name, COutputFilter* out) {
  const CString parameter = NameParameter(name);
  if (form.subtype) {
    WriteHeaderField(out, "Content-Type", "application/%s; %s", form.subtype, parameter.c_str());
  } else {
    WriteHeaderField(out, "Content-Type", "text/plain; %s", parameter.c_str());
  }
  if (form.transfer) WriteHeaderField(out, "Content-Transfer-Encoding", "%s", form.transfer);
  WriteHeaderField(out, "Content-Disposition", "attachment; %s", FileNameParameters(name).c_str());
  WriteHeaderField(out, "Content-Description", "%s", name.c_str());
  out->WriteBytes("\r\n", 2);
}

// Copies bytes as they come, writing every line end as CR LF. A CR is
// remembered across blocks, so the LF of its CR LF is not a second line end.
class CLineEndWriter {
 public:
  explicit CLineEndWriter(COutputFilter* out) : m_out(out) {}

  // Trace with blocks "a\r" then "\nb": the first writes "a" and CR LF and leaves m_afterCr set;
  // the second skips its LF, writes "b" and leaves m_openLine set, so Finish adds the last CR LF.
  void Write(const char* bytes, int count) {
    int start = 0;
    for (int i = 0; i < count; ++i) {
      bool lf = bytes[i] == '\n';
      if (lf && m_afterCr) {
        m_afterCr = false;
        start = i + 1;
        continue;
      }
      m_afterCr = bytes[i] == '\r';
      m_openLine = !m_afterCr && !lf;
      if (m_openLine) continue;
      WriteRun(bytes + start, i - start);
      WriteRun("\r\n", 2);
      start = i + 1;
    }
    // Bytes of a line still open at the end of the block are written now; their line end comes
    // from a later block or from Finish.
    WriteRun(bytes + start, count - start);
  }
  // Ends an unfinished last line.
  void Finish() {
    if (m_openLine) WriteRun("\r\n", 2);
  }

 private:
  void WriteRun(const char* bytes, int count) {
    if (count > 0) m_out->WriteBytes(bytes, count);
  }

  COutputFilter* m_out;
  bool m_afterCr = false;
  bool m_openLine = false;
};

}  // namespace

bool WriteAttachmentPart(const char* path, const char* name, COutputFilter* out, int encodeType) {
  CFile file;
  if (!file.Open(path, CFile::kRead)) return false;
  const CString fileName = GetFileNamePart(name);
  // Must come before the header, since the header's subtype and transfer encoding depend on the
  // resolved text or binary form.
  const int type = ResolveType(encodeType, file);
  WritePartHeader(FormOf(type), fileName, out);
  // The header is already written, so a false result leaves a part that is partly written.
  return Encode(type, file, fileName, out);
}

bool WriteFilePart(const char* path, const char* contentType, COutputFilter* out) {
  CFile file;
  if (!file.Open(path, CFile::kRead)) return false;
  WriteHeaderField(out, "Content-Type", "%s", contentType);
  out->WriteBytes("\r\n", 2);
  return CopyFileLines(out, file);
}

bool CopyFileLines(COutputFilter* out, CFile& file) {
  CLineEndWriter writer(out);
  char block[kBlockSize];
  int count;
  while ((count = file.Read(block, kBlockSize)) > 0) writer.Write(block, count);
  // On a read failure Finish is skipped, so an open line gets no closing CR LF.
  if (count < 0) return false;
  writer.Finish();
  return true;
}
