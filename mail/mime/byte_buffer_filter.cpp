#include "mail/mime/byte_buffer_filter.h"

#include <climits>
#include <cstring>

COutputFilter* CByteBufferFilter::WriteText(const char* text) {
  if (text) Append(text, int(strnlen(text, INT_MAX)));
  return this;
}

COutputFilter* CByteBufferFilter::WriteChar(char c) {
  Append(&c, 1);
  return this;
}

COutputFilter* CByteBufferFilter::WriteBytes(const void* bytes, int count) {
  if (bytes) Append(bytes, count);
  return this;
}

// The buffer itself grows in whole 8192-byte steps; asking for at least double
// keeps a large file from being copied once per step.
void CByteBufferFilter::Append(const void* bytes, int count) {
  if (count <= 0) return;
  const long long needed = (long long)m_buffer.GetLength() + count;
  if (needed > INT_MAX) return;
  if (needed > m_buffer.GetCapacity()) {
    const long long doubled = 2LL * m_buffer.GetCapacity();
    m_buffer.Reserve(int(doubled > needed && doubled <= INT_MAX ? doubled : needed));
  }
  m_buffer.Append(bytes, count);
}
