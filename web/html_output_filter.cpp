/*
 * Ends a filter chain by writing into a page output. Each call returns this filter, and NUL bytes
 * end or drop the text.
 */
#include "web/html_output_filter.h"

#include <cstring>

COutputFilter* CHtmlOutputFilter::WriteText(const char* text) {
  m_output.Write(text);
  return this;
}

COutputFilter* CHtmlOutputFilter::WriteChar(char c) {
  if (c != '\0') m_output.Write(&c, 1);
  return this;
}

COutputFilter* CHtmlOutputFilter::WriteBytes(const void* bytes, int count) {
  if (!bytes || count <= 0) return this;
  const char* text = static_cast<const char*>(bytes);
  const void* nul = std::memchr(text, '\0', size_t(count));
  // For example, "ab\0cd" with count 5 writes "ab".
  size_t length = nul ? size_t(static_cast<const char*>(nul) - text) : size_t(count);
  m_output.Write(text, length);
  return this;
}
