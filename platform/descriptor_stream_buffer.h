// CDescriptorStreamBuffer: a stream buffer over an open descriptor, for
// writers that speak std::ostream (the message writer, a file written whole
// before it replaces another). Writes larger than the buffer go straight to
// the descriptor. A failed write fails every later one, so the stream's
// state shows it, and Failed tells it even after a flush.
#pragma once
#include <memory>
#include <streambuf>

class CDescriptorStreamBuffer : public std::streambuf {
 public:
  // The descriptor stays the caller's and must stay open while the buffer is used.
  explicit CDescriptorStreamBuffer(int fd);
  CDescriptorStreamBuffer(const CDescriptorStreamBuffer&) = delete;
  CDescriptorStreamBuffer& operator=(const CDescriptorStreamBuffer&) = delete;

  bool Failed() const { return m_failed; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  bool Drain();

  int m_fd;
  std::unique_ptr<char[]> m_bytes;
  bool m_failed = false;
};
