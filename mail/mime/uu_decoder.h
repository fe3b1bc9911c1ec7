// uuencode transfer decoders: one body line per WriteText. "begin " and "end"
// lines carry no data; a data line whose length does not match its count is
// skipped.
#pragma once
#include <cstddef>

#include "mail/mime/output_filter.h"
#include "platform/types.h"

// Decodes one uuencoded line into out (at least 63 bytes); answers the number of
// bytes, 0 for a line that carries none.
int DecodeUuLine(const char* line, size_t length, BYTE* out);

// Decoded bytes to the next filter's WriteBytes, one call per line.
class CUudecodeFilter : public COutputFilter {
 public:
  explicit CUudecodeFilter(COutputFilter* next) : COutputFilter(next) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override { return this; }
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
};
