/*
 * Bytes collect in the fixed buffer; overflow and sync call Drain, which writes what is pending to
 * the file and empties the buffer, so overflow has room for c. A failed write stays failed.
 */
#include "platform/file_stream_buffer.h"

CFileStreamBuffer::CFileStreamBuffer(CFile& file) : m_file(file) {
  setp(m_buffer, m_buffer + sizeof m_buffer);
}

CFileStreamBuffer::int_type CFileStreamBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int CFileStreamBuffer::sync() {
  return Drain() ? 0 : -1;
}

bool CFileStreamBuffer::Drain() {
  int count = int(pptr() - pbase());
  if (count > 0 && !m_file.Write(pbase(), count)) m_failed = true;
  setp(m_buffer, m_buffer + sizeof m_buffer);
  return !m_failed;
}
