#include "mail/mime/attachment_encoders.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "mail/mime/base64_encoder.h"
#include "mail/mime/binhex_encoder.h"
#include "mail/mime/binhex_header.h"
#include "mail/mime/btoa_encoder.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/qp_encoder.h"
#include "mail/mime/uu_encoder.h"

namespace {

// Reads go in large blocks whatever an encoding's line size: the encoders keep
// a short line's bytes until the next block.
constexpr int kReadBlock = 64 * 1024;
// The file's bytes from its position to its end into filter; false on a read
// failure. count, when given, grows by the bytes handed on.
bool PumpFile(CFile& file, COutputFilter* filter, int64_t* count = nullptr) {
  std::unique_ptr<char[]> block(new char[kReadBlock]);
  for (;;) {
    int n = file.Read(block.get(), kReadBlock);
    if (n <= 0) return n == 0;
    filter->WriteBytes(block.get(), n);
    if (count) *count += n;
  }
}

// The file's lines from its position to its end as the text forms read
// them: CR LF, a lone CR or a lone LF ends a line, and every other byte, a
// Ctrl-Z too, belongs to the line, for a text form may change line ends
// only. Each line comes as pieces (bytes, count, whether its line end
// follows); an unfinished last line has no line end. False on a read failure.
template <typename Each>
bool ForEachLinePiece(CFile& file, Each each) {
  std::unique_ptr<char[]> block(new char[kReadBlock]);
  bool afterCr = false;
  for (;;) {
    const int n = file.Read(block.get(), kReadBlock);
    if (n <= 0) return n == 0;
    int start = 0;
    for (int i = 0; i < n; ++i) {
      const char c = block[i];
      const bool lfOfCrLf = c == '\n' && afterCr;
      afterCr = c == '\r';
      if (c != '\r' && c != '\n') continue;
      if (!lfOfCrLf) each(block.get() + start, i - start, true);
      start = i + 1;
    }
    if (start < n) each(block.get() + start, n - start, false);
  }
}

// The BinHex text form stores each line's bytes and a CR.
bool WriteTextFork(CFile& file, CBinHexEncoder* encoder, int64_t* count) {
  return ForEachLinePiece(file, [&](const char* bytes, int length, bool lineEnds) {
    if (encoder) encoder->PutBytes(bytes, size_t(length));
    if (encoder && lineEnds) encoder->PutByte('\r');
    *count += length + (lineEnds ? 1 : 0);
  });
}

// The text form's length is measured by the very walk that writes it, then the
// file is set back; -1 on failure.
int64_t TextForkLength(CFile& file) {
  const int64_t start = file.GetPosition();
  int64_t length = 0;
  if (start < 0 || !WriteTextFork(file, nullptr, &length)) return -1;
  return file.Seek(start, CFile::kBegin) == start ? length : -1;
}

int64_t BinaryForkLength(CFile& file) {
  const int64_t start = file.GetPosition();
  const int64_t end = file.GetLength();
  return start < 0 || end < start ? -1 : end - start;
}

// Header, data fork and both CRCs; false when the bytes written are not the
// header's length (a read failed, or the file changed meanwhile).
bool WriteBinHexForks(CFile& file, CBinHexEncoder& encoder, const char* name, bool textForm,
                      DWORD length) {
  WriteBinHexHeader(encoder, name, textForm, length);
  encoder.ResetCrc();
  int64_t written = 0;
  bool read =
      textForm ? WriteTextFork(file, &encoder, &written) : PumpFile(file, &encoder, &written);
  encoder.PutWord16(encoder.GetCrc());
  encoder.ResetCrc();
  encoder.PutWord16(0);  // the CRC of the empty resource fork
  return read && written == int64_t(length);
}

// Pumps the file through a chain of one encoder in front of out.
template <typename Encoder, typename... Args>
bool EncodeFile(COutputFilter* out, CFile& file, Args&&... args) {
  COutputFilterChain chain(out);
  chain.Add<Encoder>(out, std::forward<Args>(args)...);
  bool read = PumpFile(file, chain.Head());
  return chain.Finish() && read;
}

}  // namespace

bool Base64File(COutputFilter* out, CFile& file) {
  return EncodeFile<CBase64EncodeFilter>(out, file);
}

bool UuencodeFile(COutputFilter* out, CFile& file, const char* name) {
  return EncodeFile<CUuencodeFilter>(out, file, name, CUuencodeFilter::kUuencode);
}

bool XxencodeFile(COutputFilter* out, CFile& file, const char* name) {
  return EncodeFile<CUuencodeFilter>(out, file, name, CUuencodeFilter::kXxencode);
}

// An empty data fork gives the start line and "::" alone, with no header.
bool BinHexFile(COutputFilter* out, CFile& file, const char* name, bool textForm) {
  const int64_t length = textForm ? TextForkLength(file) : BinaryForkLength(file);
  if (length < 0 || length > int64_t(UINT32_MAX)) return false;
  COutputFilterChain chain(out);
  CBinHexEncoder& encoder = chain.Add<CBinHexEncoder>(out);
  bool complete = length == 0 || WriteBinHexForks(file, encoder, name, textForm, DWORD(length));
  return chain.Finish() && complete;
}

bool QuotedPrintableFile(COutputFilter* out, CFile& file, bool textForm) {
  if (!textForm) return EncodeFile<CQuotedPrintableEncodeFilter>(out, file, false);
  COutputFilterChain chain(out);
  auto& encoder = chain.Add<CQuotedPrintableEncodeFilter>(out, true);
  // An unfinished last line ends in a soft line break (Finish): the file
  // comes back without a line end it never had.
  bool read = ForEachLinePiece(file, [&](const char* bytes, int length, bool lineEnds) {
    encoder.WriteBytes(bytes, length);
    if (lineEnds) encoder.EndLine();
  });
  return chain.Finish() && read;
}

bool BtoaFile(COutputFilter* out, CFile& file, const char* name, bool classicForm) {
  return EncodeFile<CBtoaEncoder>(out, file, name, classicForm);
}
