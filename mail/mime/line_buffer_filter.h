// CLineBufferFilter: collects everything written to it (texts, characters and
// bytes, as they come from a transfer decoder in arbitrary pieces) and, when it
// is finished, hands it on cut into lines: a line ends at CR LF, a lone CR or a
// lone LF; a last line without an end is handed on too.
#pragma once
#include <string>

#include "mail/mime/output_filter.h"

class CLineBufferFilter : public COutputFilter {
 public:
  explicit CLineBufferFilter(COutputFilter* next);
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;
  bool Finish() override;

 private:
  std::string m_buffer;  // grows geometrically: a large attachment is appended in O(n)
};
