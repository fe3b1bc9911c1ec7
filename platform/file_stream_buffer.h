// CFileStreamBuffer: a stream buffer over an open file, for writers that
// speak std::ostream (the message writer). It remembers whether any write
// failed, which the stream's own state may not show after a flush.
#pragma once
#include <streambuf>

#include "platform/file.h"

class CFileStreamBuffer : public std::streambuf {
 public:
  // The file stays the caller's and must stay open while the buffer is used.
  explicit CFileStreamBuffer(CFile& file);
  CFileStreamBuffer(const CFileStreamBuffer&) = delete;
  CFileStreamBuffer& operator=(const CFileStreamBuffer&) = delete;

  bool Failed() const { return m_failed; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  CFile& m_file;
  char m_buffer[8192];
  bool m_failed = false;
};
