#include "host/heap_release.h"

#include <malloc.h>

namespace {

// Fewer connections than this leave too little behind to be worth a walk
// of every arena.
constexpr size_t kCrowd = 16;

}  // namespace

void HeapRelease::Observe(size_t connections) {
  if (connections > m_peak) m_peak = connections;
  if (m_peak < kCrowd || connections > m_peak / 4) return;
  malloc_trim(0);
  m_peak = connections;
}
