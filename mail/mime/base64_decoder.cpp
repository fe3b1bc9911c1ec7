#include "mail/mime/base64_decoder.h"

#include <cstring>

namespace {

// A line goes on in pieces of 72 characters, each piece's bytes in one write.
const size_t kPiece = 72;
const size_t kPieceBytes = 64;  // room for a piece and the carried group

template <typename Write>
void DecodeInPieces(CBase64Decoder& decoder, const char* line, size_t length, Write write) {
  BYTE bytes[kPieceBytes];
  for (size_t at = 0; at < length; at += kPiece) {
    size_t n = length - at < kPiece ? length - at : kPiece;
    write(bytes, decoder.Decode(line + at, n, bytes));
  }
}

}  // namespace

bool CBase64DecodeFilter::Finish() {
  BYTE bytes[4];
  int n = m_decoder.Finish(bytes);
  if (n) COutputFilter::WriteBytes(bytes, n);
  return true;
}

void CBase64DecodeFilter::DecodeLine(const char* line, size_t length) {
  DecodeInPieces(m_decoder, line, length,
                 [this](const BYTE* bytes, int n) { COutputFilter::WriteBytes(bytes, n); });
}

COutputFilter* CBase64DecodeFilter::WriteText(const char* text) {
  if (text) DecodeLine(text, strlen(text));
  return this;
}

COutputFilter* CBase64DecodeFilter::WriteString(const CString& text) {
  DecodeLine(text.c_str(), size_t(text.GetLength()));
  return this;
}
