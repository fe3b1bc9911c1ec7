#include "mail/mime/ostream_filter.h"

#include <cstring>

COutputFilter* COstreamFilter::WriteText(const char* text) {
  if (text) m_stream.write(text, std::streamsize(strlen(text)));
  return this;
}

COutputFilter* COstreamFilter::WriteChar(char c) {
  m_stream.put(c);
  return this;
}

COutputFilter* COstreamFilter::WriteBytes(const void* bytes, int count) {
  if (bytes && count > 0) m_stream.write(static_cast<const char*>(bytes), count);
  return this;
}

// No flush per line: a failed write still marks the stream bad, and the owner
// checks the stream when it closes the file.
COutputFilter* COstreamLineFilter::WriteText(const char* text) {
  if (text) m_stream.write(text, std::streamsize(strlen(text)));
  m_stream << m_lineEnd;
  return this;
}

COutputFilter* COstreamLineFilter::WriteChar(char c) {
  m_stream.put(c);
  m_stream << m_lineEnd;
  return this;
}
