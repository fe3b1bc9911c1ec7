#include "mail/mime/ostream_filter.h"

#include <cstring>

COutputFilter* COstreamFilter::WriteText(const char* text) {
  if (text) stream_.write(text, std::streamsize(strlen(text)));
  return this;
}

COutputFilter* COstreamFilter::WriteChar(char c) {
  stream_.put(c);
  return this;
}

COutputFilter* COstreamFilter::WriteBytes(const void* bytes, int count) {
  if (bytes && count > 0) stream_.write(static_cast<const char*>(bytes), count);
  return this;
}

// No flush per line: a failed write still marks the stream bad, and the owner
// checks the stream when it closes the file.
COutputFilter* COstreamLineFilter::WriteText(const char* text) {
  if (text) stream_.write(text, std::streamsize(strlen(text)));
  stream_ << lineEnd_;
  return this;
}

COutputFilter* COstreamLineFilter::WriteChar(char c) {
  stream_.put(c);
  stream_ << lineEnd_;
  return this;
}
