// A cursor over the bytes of one book file. Every read is checked against
// the bytes left; the first read that would pass the end marks the cursor as
// ended, and every later read fails too, so a truncated book can never be
// read past its end or make a length it does not hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cstring.h"

class CBookBytes {
 public:
  CBookBytes(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

  bool ReadByte(uint8_t& value);
  bool ReadShort(uint16_t& value);
  bool ReadWord(uint32_t& value);
  bool ReadInt(int32_t& value);
  // A word byte count, then that many bytes.
  bool ReadString(CString& value);

  size_t GetLeft() const { return m_nSize - m_nPos; }
  bool IsEnded() const { return m_bEnded; }

 private:
  bool Take(size_t count, const uint8_t** bytes);

  const uint8_t* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
  bool m_bEnded = false;
};
