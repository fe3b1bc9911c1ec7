// Base64 transfer decoders: one body line per WriteText. Characters outside the
// alphabet are skipped and a group left unfinished at a line's end is completed
// from the next line; what is left at the end is handed on by Finish.
#pragma once
#include "mail/mime/base64.h"
#include "mail/mime/output_filter.h"

// Decoded bytes to the next filter's WriteBytes, one call per 72-character piece.
class CBase64DecodeFilter : public COutputFilter {
 public:
  explicit CBase64DecodeFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override { return this; }
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
  COutputFilter* WriteString(const CString& text) override;
  bool Finish() override;

 private:
  void DecodeLine(const char* line, size_t length);
  CBase64Decoder m_decoder;
};
