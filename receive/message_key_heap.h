// The messages a removal names, taken out highest sequence number first, so
// that removing one never moves the number of another still to be removed.
#pragma once
#include <vector>

#include "platform/cstring.h"

struct CMessageKey {
  long number = 0;     // the sequence-number item read as decimal
  CString numberText;  // the item itself, as the store is given it
  CString uid;         // the paired unique-id item
};

class CMessageKeyHeap {
 public:
  void Push(const CMessageKey& key);
  bool IsEmpty() const { return m_keys.empty(); }
  // The key with the greatest number; only while not empty.
  const CMessageKey& Top() const { return m_keys.front(); }
  void Pop();

 private:
  std::vector<CMessageKey> m_keys;
};
