/*
 * Keeps message keys in a vector arranged as a max-heap on number. Push and Pop keep the key with
 * the largest number at the front.
 */
#include "receive/message_key_heap.h"

#include <algorithm>

namespace {

bool NumberLess(const CMessageKey& a, const CMessageKey& b) {
  return a.number < b.number;
}

}  // namespace

void CMessageKeyHeap::Push(const CMessageKey& key) {
  m_keys.push_back(key);
  std::push_heap(m_keys.begin(), m_keys.end(), NumberLess);
}

void CMessageKeyHeap::Pop() {
  std::pop_heap(m_keys.begin(), m_keys.end(), NumberLess);
  m_keys.pop_back();
}
