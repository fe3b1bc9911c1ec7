/*
 * Appends go through Reserve, which rounds each shortfall up to whole 8192-byte steps, copies the
 * bytes in use into a new block and swaps it in. Any failure leaves the old block, length and
 * capacity as they were.
 */
#include "base/byte_buffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

const int kInitialCapacity = 4096;
const long long kGrowthStep = 8192;

}  // namespace

CByteBuffer::CByteBuffer()
    : m_capacity(kInitialCapacity), m_length(0), m_data(new BYTE[kInitialCapacity]) {}

CByteBuffer::~CByteBuffer() = default;

bool CByteBuffer::AppendByte(BYTE b) {
  // Reserve is called only when the block is full; m_length == INT_MAX is checked first because
  // m_length + 1 would overflow.
  if (m_length >= m_capacity && (m_length == INT_MAX || !Reserve(m_length + 1))) return false;
  m_data[m_length++] = b;
  return true;
}

bool CByteBuffer::Append(const void* bytes, int count) {
  if (count <= 0) return true;
  // Written as a subtraction so that the sum m_length + count is never formed when it would
  // overflow.
  if (count > INT_MAX - m_length || !Reserve(m_length + count)) return false;
  std::memcpy(m_data.get() + m_length, bytes, size_t(count));
  m_length += count;
  return true;
}

bool CByteBuffer::Reserve(int n) {
  if (n <= m_capacity) return true;
  // The shortfall taken up to whole steps: 4096, 12288, 20480... computed
  // wide, so a request near the int limit fails instead of wrapping.
  long long shortfall = (long long)n - m_capacity;
  long long grown = m_capacity + (shortfall + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  if (grown > INT_MAX) return false;
  // With nothrow, running out of memory gives a false return instead of an exception, and the old
  // block stays.
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size_t(grown)]);
  if (!block) return false;
  std::memcpy(block.get(), m_data.get(), size_t(m_length));
  m_data = std::move(block);
  m_capacity = int(grown);
  return true;
}
