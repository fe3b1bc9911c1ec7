// How many connections or requests each client address holds at once, for
// the per-address limit where the server library cannot keep it: behind a
// trusted proxy the client is known only from the request's headers.
#pragma once
#include <map>
#include <mutex>
#include <string>

class AddressCount {
 public:
  explicit AddressCount(unsigned limit) : m_limit(limit) {}

  // Counts one more for address; false (and nothing counted) at the limit.
  bool Acquire(const std::string& address);
  void Release(const std::string& address);

 private:
  const unsigned m_limit;
  std::mutex m_lock;
  std::map<std::string, unsigned> m_counts;
};
