// CByteBuffer: a growable byte block owned by whoever builds it (usually on
// the stack). It starts at 4096 bytes and grows by whole steps of 8192.
#pragma once
#include <memory>

#include "platform/types.h"

class CByteBuffer {
 public:
  CByteBuffer();
  ~CByteBuffer();
  CByteBuffer(const CByteBuffer&) = delete;
  CByteBuffer& operator=(const CByteBuffer&) = delete;

  // Stores the byte at the end. False, with nothing stored, when the block
  // cannot grow.
  bool AppendByte(BYTE b);
  // Appends count bytes (nothing for a count of 0 or less).
  bool Append(const void* bytes, int count);
  // Grows the capacity to at least n bytes, keeping the data; never shrinks.
  // False when the size cannot be had (beyond an int, or out of memory).
  bool Reserve(int n);
  // Forgets the bytes in use; the block stays.
  void Clear() { m_length = 0; }

  BYTE* GetData() { return m_data.get(); }
  const BYTE* GetData() const { return m_data.get(); }
  int GetLength() const { return m_length; }
  int GetCapacity() const { return m_capacity; }

 private:
  int m_capacity;
  int m_length;
  std::unique_ptr<BYTE[]> m_data;
};
