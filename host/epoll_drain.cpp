// The library's event threads drain their epoll set in a loop: as long as a
// wait fills the whole buffer it waits again, for more, with the round's full
// time-out, and only then handles what the waits returned. When exactly a
// bufferful was ready, that second wait would sleep with every one of those
// requests pending until something else arrived or the time-out (up to a
// minute) passed. The library finds epoll_wait through the dynamic linker,
// so the host's own, exported from the program, comes first: the wait right
// after one that filled its buffer, on the same thread and set, only takes
// what is ready and returns. Nothing else changes: any other wait passes
// through as it was asked, and a caller that waits again after a full buffer
// is only draining what is ready.
#include <dlfcn.h>
#include <errno.h>
#include <sys/epoll.h>

namespace {

using EpollWait = int (*)(int, epoll_event*, int, int);

EpollWait SystemEpollWait() {
  static const EpollWait system = reinterpret_cast<EpollWait>(dlsym(RTLD_NEXT, "epoll_wait"));
  return system;
}

// The set whose last wait on this thread filled the caller's buffer, -1 for none.
thread_local int t_filledSet = -1;

}  // namespace

extern "C" __attribute__((visibility("default"))) int epoll_wait(int set, epoll_event* events,
                                                                 int capacity, int timeoutMs) {
  const EpollWait system = SystemEpollWait();
  if (!system) {
    errno = ENOSYS;
    return -1;
  }
  if (set == t_filledSet) timeoutMs = 0;
  const int ready = system(set, events, capacity, timeoutMs);
  t_filledSet = ready > 0 && ready == capacity ? set : -1;
  return ready;
}
