// CUuencodeFilter: uuencode, or xxencode with its own alphabet. The body is
// "begin 644 <name>", lines of 45 bytes each (a count character and four
// characters a group of three bytes), a line of count 0 and "end", each line
// ended by CR LF. The name is cut to a plain file name (encoded_file_name.h).
#pragma once
#include "mail/mime/encode_filter.h"
#include "platform/types.h"

class CUuencodeFilter : public CEncodeFilter {
 public:
  enum Alphabet { kUuencode, kXxencode };
  static constexpr int kLineBytes = 45;

  CUuencodeFilter(COutputFilter* next, const char* name, Alphabet alphabet = kUuencode);

  COutputFilter* WriteBytes(const void* bytes, int count) override;
  // The last short line, the line of count 0 and "end".
  bool Finish() override;

 private:
  void EncodeLine(const BYTE* bytes, size_t count);

  const char* const m_alphabet;  // 64 characters
  BYTE m_held[kLineBytes];
  size_t m_heldCount = 0;
};
