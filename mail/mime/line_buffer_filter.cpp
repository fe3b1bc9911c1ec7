#include "mail/mime/line_buffer_filter.h"

#include <cstring>

CLineBufferFilter::CLineBufferFilter(COutputFilter* next) : COutputFilter(next) {
  m_buffer.reserve(4096);
}

bool CLineBufferFilter::Finish() {
  // Each line is cut off in place (its end overwritten by NUL) and handed on.
  char* p = &m_buffer[0];
  char* end = p + m_buffer.size();
  while (p < end) {
    char* eol = p;
    while (eol < end && *eol != '\r' && *eol != '\n') ++eol;
    char* next = eol;
    if (next < end) next += (*next == '\r' && next + 1 < end && next[1] == '\n') ? 2 : 1;
    *eol = '\0';  // at end this is the string's own terminator
    COutputFilter::WriteText(p);
    p = next;
  }
  m_buffer.clear();
  return true;
}

COutputFilter* CLineBufferFilter::WriteText(const char* text) {
  if (text) m_buffer.append(text);
  return this;
}

COutputFilter* CLineBufferFilter::WriteChar(char c) {
  m_buffer += c;
  return this;
}

COutputFilter* CLineBufferFilter::WriteBytes(const void* bytes, int count) {
  if (bytes && count > 0) m_buffer.append(static_cast<const char*>(bytes), size_t(count));
  return this;
}
