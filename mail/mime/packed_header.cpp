/*
 * Writes and reads the texts of a packed header buffer. Each text is a 32-bit host-order length
 * followed by its bytes, and the reader takes them back in turn from an offset.
 */
#include "mail/mime/packed_header.h"

#include <cstdint>
#include <cstring>

void AppendPackedText(std::string& packed, const char* text, size_t length) {
  const uint32_t size = uint32_t(length);
  packed.append(reinterpret_cast<const char*>(&size), sizeof size);
  if (text) packed.append(text, length);
}

bool CPackedReader::Next(std::string_view& text) {
  uint32_t size;
  if (m_packed.size() - m_offset < sizeof size) return false;
  std::memcpy(&size, m_packed.data() + m_offset, sizeof size);
  m_offset += sizeof size;
  // Comparing the bytes left, rather than m_offset + size, means a huge stored length cannot wrap
  // the sum past the check.
  if (m_packed.size() - m_offset < size) return false;
  text = std::string_view(m_packed.data() + m_offset, size);
  m_offset += size;
  return true;
}
