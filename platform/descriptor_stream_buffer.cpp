/*
 * Puts a std::streambuf over a descriptor. Output collects in one 64 KiB heap array that serves as
 * the put area, and Drain writes it out with WriteAll and resets the area. overflow, sync and
 * large xsputn calls all go through Drain, and m_failed stays set once set.
 */
#include "platform/descriptor_stream_buffer.h"

#include "platform/descriptor_io.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;

}  // namespace

CDescriptorStreamBuffer::CDescriptorStreamBuffer(int fd)
    : m_fd(fd), m_bytes(new char[kBufferSize]) {
  setp(m_bytes.get(), m_bytes.get() + kBufferSize);
}

CDescriptorStreamBuffer::int_type CDescriptorStreamBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize CDescriptorStreamBuffer::xsputn(const char* data, std::streamsize count) {
  // With 100 bytes already buffered, any count below 65436 is copied into the buffer; larger
  // counts drain the buffer first, which keeps the bytes in order, and then go straight to the
  // descriptor.
  if (count < std::streamsize(kBufferSize) - (pptr() - pbase())) {
    return std::streambuf::xsputn(data, count);
  }
  if (!Drain() || !fdio::WriteAll(m_fd, data, size_t(count))) {
    m_failed = true;
    // Returning 0 makes the ostream mark itself bad.
    return 0;
  }
  return count;
}

int CDescriptorStreamBuffer::sync() {
  return Drain() ? 0 : -1;
}

bool CDescriptorStreamBuffer::Drain() {
  const size_t count = size_t(pptr() - pbase());
  if (!m_failed && count > 0 && !fdio::WriteAll(m_fd, pbase(), count)) m_failed = true;
  // The area is reset even after a failure, so later output has room; those bytes are then
  // dropped, because the check above skips the write.
  setp(m_bytes.get(), m_bytes.get() + kBufferSize);
  return !m_failed;
}
