// Quoted-printable transfer decoders: one body line per WriteText. A line that
// ends in '=' (a soft line break) continues on the next one; every other line is
// followed by CR LF.
#pragma once
#include <string>

#include "mail/mime/output_filter.h"

// Decoded bytes to the next filter's WriteBytes.
class CQuotedPrintableDecodeFilter : public COutputFilter {
 public:
  explicit CQuotedPrintableDecodeFilter(COutputFilter* next) : COutputFilter(next) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override { return this; }
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  std::string m_line;  // reused from line to line
};

// Decodes one line into out (replaced), with CR LF added unless it ends in a soft
// line break.
void DecodeQuotedPrintableLine(const char* line, size_t length, std::string& out);
