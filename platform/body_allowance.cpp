/*
 * Keeps one shared count of bytes taken, guarded by a lock. A large body waits until its share
 * fits, and on release it wakes every waiter.
 */
#include "platform/body_allowance.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex gLock;
std::condition_variable gFreed;
uint64_t gInUse = 0;

}  // namespace

CBodyAllowance::CBodyAllowance(uint32_t bytes) {
  if (bytes <= kFreeBodyBytes) return;
  // Because of the cap, a body beyond the allowance still runs, but alone among large bodies.
  m_taken = std::min<uint64_t>(bytes, kBodyAllowanceBytes);
  std::unique_lock<std::mutex> hold(gLock);
  gFreed.wait(hold, [this] { return gInUse + m_taken <= kBodyAllowanceBytes; });
  gInUse += m_taken;
}

CBodyAllowance::~CBodyAllowance() {
  if (!m_taken) return;
  {
    std::lock_guard<std::mutex> hold(gLock);
    gInUse -= m_taken;
  }
  gFreed.notify_all();
  malloc_trim(0);
}
