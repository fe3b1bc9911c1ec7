/*
 * Buffers outgoing bytes into fixed blocks and writes each full block to the socket. A send
 * failure is latched, so every later send is skipped and Finish reports it.
 */
#include "mail/net/send_buffer.h"

#include <cstring>

COutputFilter* CSendBuffer::WriteText(const char* text) {
  return text ? WriteBytes(text, int(std::strlen(text))) : this;
}

COutputFilter* CSendBuffer::WriteChar(char c) {
  return WriteBytes(&c, 1);
}

COutputFilter* CSendBuffer::WriteBytes(const void* bytes, int count) {
  if (!bytes || count <= 0) return this;
  const char* in = static_cast<const char*>(bytes);
  size_t left = size_t(count);
  // Uses >= so a block that is exactly full goes out at once. For example, with 4000 bytes used
  // and 200 written, 96 fill the block, which is sent, and the other 104 start the next one.
  while (m_used + left >= kBlockSize) {
    const size_t part = kBlockSize - m_used;
    std::memcpy(m_block + m_used, in, part);
    Send(m_block, kBlockSize);
    m_used = 0;
    in += part;
    left -= part;
  }
  std::memcpy(m_block + m_used, in, left);
  m_used += left;
  return this;
}

void CSendBuffer::Flush() {
  // m_used is reset even after a failed send, so the buffer is reusable, but Send drops everything
  // once failed.
  if (m_used > 0) Send(m_block, m_used);
  m_used = 0;
}

bool CSendBuffer::Finish() {
  Flush();
  return !m_failed;
}

void CSendBuffer::Send(const char* bytes, size_t count) {
  if (m_failed) return;
  if (net::SendAll(m_socket, bytes, count) != net::IoStatus::kOk) m_failed = true;
}
