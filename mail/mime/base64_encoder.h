// CBase64EncodeFilter: base64 (RFC 2045) lines of 72 characters, 54 bytes
// each, ended by CR LF. The bytes of a line not yet full wait for the next
// write; Finish writes them as the last, padded line.
#pragma once
#include "mail/mime/encode_filter.h"
#include "platform/types.h"

class CBase64EncodeFilter : public CEncodeFilter {
 public:
  static constexpr int kLineBytes = 54;

  explicit CBase64EncodeFilter(COutputFilter* next) : CEncodeFilter(next) {}

  COutputFilter* WriteBytes(const void* bytes, int count) override;
  bool Finish() override;

 private:
  const BYTE* FillHeld(const BYTE* p, const BYTE* end);
  const BYTE* EncodeLines(const BYTE* p, const BYTE* end);
  void EncodeLine(const BYTE* bytes, size_t count);

  BYTE m_held[kLineBytes];
  size_t m_heldCount = 0;
};
