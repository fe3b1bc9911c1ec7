/*
 * Reads little-endian integers and length-prefixed strings from a book's bytes, each through Take,
 * which checks the count against the bytes left and, on the first short read, marks the cursor as
 * ended.
 */
#include "send/book_bytes.h"

bool CBookBytes::Take(size_t count, const uint8_t** bytes) {
  // Once ended, even a read that would fit fails, so no value is taken from after a gap.
  if (m_bEnded || count > GetLeft()) {
    m_bEnded = true;
    return false;
  }
  *bytes = m_pData + m_nPos;
  m_nPos += count;
  return true;
}

bool CBookBytes::ReadByte(uint8_t& value) {
  const uint8_t* p;
  if (!Take(1, &p)) return false;
  value = p[0];
  return true;
}

bool CBookBytes::ReadShort(uint16_t& value) {
  const uint8_t* p;
  if (!Take(2, &p)) return false;
  // Little-endian: bytes 0x34 0x12 give 0x1234.
  value = uint16_t(p[0] | (p[1] << 8));
  return true;
}

bool CBookBytes::ReadWord(uint32_t& value) {
  const uint8_t* p;
  if (!Take(4, &p)) return false;
  value = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  return true;
}

bool CBookBytes::ReadInt(int32_t& value) {
  uint32_t word;
  if (!ReadWord(word)) return false;
  value = static_cast<int32_t>(word);
  return true;
}

bool CBookBytes::ReadString(CString& value) {
  uint32_t length;
  const uint8_t* p;
  // A length beyond the bytes left fails in Take before any copy is made.
  if (!ReadWord(length) || !Take(length, &p)) return false;
  value = CString(std::string(reinterpret_cast<const char*>(p), length));
  return true;
}
