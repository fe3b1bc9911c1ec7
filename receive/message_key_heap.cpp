#include "receive/message_key_heap.h"

#include <algorithm>

namespace {

bool NumberLess(const CMessageKey& a, const CMessageKey& b) {
  return a.number < b.number;
}

}  // namespace

void CMessageKeyHeap::Push(const CMessageKey& key) {
  keys_.push_back(key);
  std::push_heap(keys_.begin(), keys_.end(), NumberLess);
}

void CMessageKeyHeap::Pop() {
  std::pop_heap(keys_.begin(), keys_.end(), NumberLess);
  keys_.pop_back();
}
