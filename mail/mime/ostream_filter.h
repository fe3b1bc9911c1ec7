// Filters that end a chain in an output stream (a file being written).
#pragma once
#include <ostream>

#include "mail/mime/output_filter.h"

// Texts, characters and bytes written to the stream as they are.
class COstreamFilter : public COutputFilter {
 public:
  explicit COstreamFilter(std::ostream& stream) : m_stream(stream) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;
  // False once a write to the stream has failed (the stream remembers it).
  bool Finish() override { return !m_stream.fail(); }

 protected:
  std::ostream& m_stream;
};

// One line per text or character: each is followed by a line end. Our files are
// text files, so the line end is CR LF unless the caller asks for another.
class COstreamLineFilter : public COutputFilter {
 public:
  explicit COstreamLineFilter(std::ostream& stream, const char* lineEnd = "\r\n")
      : m_stream(stream), m_lineEnd(lineEnd) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
  bool Finish() override { return !m_stream.fail(); }

 private:
  std::ostream& m_stream;
  const char* m_lineEnd;
};
