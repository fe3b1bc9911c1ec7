// xxencode transfer decoders: one body line per WriteText; the count is the
// line's first character in the xxencode alphabet ("+-0-9A-Za-z").
#pragma once
#include <cstddef>

#include "mail/mime/output_filter.h"
#include "platform/types.h"

// Decodes one xxencoded line into out (at least 63 bytes); answers the number of
// bytes, 0 for a line that carries none.
int DecodeXxLine(const char* line, size_t length, BYTE* out);

// Decoded bytes to the next filter's WriteChar, byte by byte.
class CXxdecodeFilter : public COutputFilter {
 public:
  explicit CXxdecodeFilter(COutputFilter* next) : COutputFilter(next) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override { return this; }
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
};
