// Gives freed heap back to the system after a crowd of connections has gone.
// The host keeps freed memory below a high trim threshold so that requests
// do not fault their pages in again (main.cpp); a burst of thousands of
// connections would otherwise leave its peak resident for good.
#pragma once
#include <cstddef>

class HeapRelease {
 public:
  // Told the number of open connections now and then (from one thread);
  // releases once they have fallen to a quarter of their peak since the last
  // release, when that peak was a crowd.
  void Observe(size_t connections);

 private:
  size_t m_peak = 0;
};
