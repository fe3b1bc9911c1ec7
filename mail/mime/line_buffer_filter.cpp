#include "mail/mime/line_buffer_filter.h"

#include <cstring>

CLineBufferFilter::CLineBufferFilter(COutputFilter* next) : COutputFilter(next) {
  buffer_.reserve(4096);
}

bool CLineBufferFilter::Finish() {
  // Each line is cut off in place (its end overwritten by NUL) and handed on.
  char* p = &buffer_[0];
  char* end = p + buffer_.size();
  while (p < end) {
    char* eol = p;
    while (eol < end && *eol != '\r' && *eol != '\n') ++eol;
    char* next = eol;
    if (next < end) next += (*next == '\r' && next + 1 < end && next[1] == '\n') ? 2 : 1;
    *eol = '\0';  // at end this is the string's own terminator
    COutputFilter::WriteText(p);
    p = next;
  }
  buffer_.clear();
  return true;
}

COutputFilter* CLineBufferFilter::WriteText(const char* text) {
  if (text) buffer_.append(text);
  return this;
}

COutputFilter* CLineBufferFilter::WriteChar(char c) {
  buffer_ += c;
  return this;
}

COutputFilter* CLineBufferFilter::WriteBytes(const void* bytes, int count) {
  if (bytes && count > 0) buffer_.append(static_cast<const char*>(bytes), size_t(count));
  return this;
}
