// CByteBufferFilter: appends everything written to it to a byte buffer (the
// bytes of an inline file while its block is being decoded).
#pragma once
#include "base/byte_buffer.h"
#include "mail/mime/output_filter.h"

class CByteBufferFilter : public COutputFilter {
 public:
  explicit CByteBufferFilter(CByteBuffer& buffer) : m_buffer(buffer) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;

 private:
  void Append(const void* bytes, int count);
  CByteBuffer& m_buffer;
};
