/*
 * Counts holds per address under one lock, keeping a map entry only while its count is above zero.
 */
#include "host/address_count.h"

bool AddressCount::Acquire(const std::string& address) {
  std::lock_guard<std::mutex> hold(m_lock);
  unsigned& count = m_counts[address];
  if (count >= m_limit) {
    // operator[] inserted a zero entry; with a limit of 0 it is removed again so that refusals
    // leave no entries.
    if (count == 0) m_counts.erase(address);
    return false;
  }
  ++count;
  return true;
}

void AddressCount::Release(const std::string& address) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto found = m_counts.find(address);
  if (found == m_counts.end()) return;
  // A release for an address that holds nothing is ignored.
  if (--found->second == 0) m_counts.erase(found);
}
