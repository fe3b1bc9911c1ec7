// How many bytes of request bodies one module holds in memory at once. A
// body read whole for its command takes its size from a shared allowance for
// the time of its request, and a large one waits while the others use it
// up, so a crowd of large posts goes through a few at a time instead of all
// at once. Bodies up to kFreeBodyBytes pass without asking. When a large
// body's request ends, the heap gives its pages back: each thread's heap
// keeps freed memory up to a high threshold, and a crowd of large posts on
// many threads would otherwise stay resident after it has gone.
#pragma once
#include <cstdint>

constexpr uint32_t kFreeBodyBytes = 64 * 1024;
constexpr uint64_t kBodyAllowanceBytes = 32ull * 1024 * 1024;

class CBodyAllowance {
 public:
  // Waits until bytes (all of the allowance, when more) are free.
  explicit CBodyAllowance(uint32_t bytes);
  ~CBodyAllowance();
  CBodyAllowance(const CBodyAllowance&) = delete;
  CBodyAllowance& operator=(const CBodyAllowance&) = delete;

 private:
  uint64_t m_taken = 0;
};
