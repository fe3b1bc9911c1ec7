// Filters that end a chain in an output stream (a file being written).
#pragma once
#include <ostream>

#include "mail/mime/output_filter.h"

// Texts, characters and bytes written to the stream as they are.
class COstreamFilter : public COutputFilter {
 public:
  explicit COstreamFilter(std::ostream& stream) : stream_(stream) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;
  // False once a write to the stream has failed (the stream remembers it).
  bool Finish() override { return !stream_.fail(); }

  std::ostream& GetStream() const { return stream_; }

 protected:
  std::ostream& stream_;
};

// One line per text or character: each is followed by a line end. Our files are
// text files, so the line end is CR LF unless the caller asks for another.
class COstreamLineFilter : public COutputFilter {
 public:
  explicit COstreamLineFilter(std::ostream& stream, const char* lineEnd = "\r\n")
      : stream_(stream), lineEnd_(lineEnd) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
  bool Finish() override { return !stream_.fail(); }

 private:
  std::ostream& stream_;
  const char* lineEnd_;
};
