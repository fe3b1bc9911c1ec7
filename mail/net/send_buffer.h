// CSendBuffer: the tail of an outgoing message stream. Bytes collect in a
// block of 4096 and leave a full block at a time, so a long message costs few
// sends; Finish sends the rest.
#pragma once
#include <cstddef>

#include "mail/mime/output_filter.h"
#include "platform/socket.h"

class CSendBuffer : public COutputFilter {
 public:
  static constexpr int kBlockSize = 4096;

  explicit CSendBuffer(SOCKET socket) : m_socket(socket) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;

  // Sends what is buffered, if anything.
  void Flush();
  // Flushes; false when any send has failed. After a failure nothing more is
  // sent: the stream is no longer whole.
  bool Finish() override;

 private:
  void Send(const char* bytes, size_t count);

  SOCKET m_socket;  // not owned
  char m_block[kBlockSize];
  size_t m_used = 0;
  bool m_failed = false;
};
