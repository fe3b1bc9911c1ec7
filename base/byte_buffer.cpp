#include "base/byte_buffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

const int kInitialCapacity = 4096;
const long long kGrowthStep = 8192;

}  // namespace

CByteBuffer::CByteBuffer()
    : capacity_(kInitialCapacity), length_(0), data_(new BYTE[kInitialCapacity]) {}

CByteBuffer::~CByteBuffer() = default;

BOOL CByteBuffer::AppendByte(BYTE b) {
  if (length_ >= capacity_ && (length_ == INT_MAX || !Reserve(length_ + 1))) return FALSE;
  data_[length_++] = b;
  return TRUE;
}

BOOL CByteBuffer::Append(const void* bytes, int count) {
  if (count <= 0) return TRUE;
  if (count > INT_MAX - length_ || !Reserve(length_ + count)) return FALSE;
  std::memcpy(data_.get() + length_, bytes, size_t(count));
  length_ += count;
  return TRUE;
}

BOOL CByteBuffer::Reserve(int n) {
  if (n <= capacity_) return TRUE;
  // The shortfall taken up to whole steps: 4096, 12288, 20480... computed
  // wide, so a request near the int limit fails instead of wrapping.
  long long shortfall = (long long)n - capacity_;
  long long grown = capacity_ + (shortfall + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  if (grown > INT_MAX) return FALSE;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size_t(grown)]);
  if (!block) return FALSE;
  std::memcpy(block.get(), data_.get(), size_t(length_));
  data_ = std::move(block);
  capacity_ = int(grown);
  return TRUE;
}
