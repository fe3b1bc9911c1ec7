// Deadlines that slow clients cannot stretch. The idle time-out alone lets a
// client keep a connection for ever by sending a byte now and then; so the
// request line and headers must be in within the head time (counted from the
// connection's start, or from the end of its previous request), and once the
// head is in, the body must arrive at the minimum average rate after a grace
// as long as the head time. While a request is served there is no deadline.
// A watchdog thread shuts the socket of a connection past its deadline down;
// the server then sees the end and closes it. Near the connection limit the
// connections waiting for a request give way to new ones, idle keep-alive
// connections first.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_set>

class ConnectionDeadlines {
 public:
  using Clock = std::chrono::steady_clock;
  struct Entry;

  ConnectionDeadlines(std::chrono::milliseconds headTime, uint32_t minBodyRate);
  ~ConnectionDeadlines() { Stop(); }
  ConnectionDeadlines(const ConnectionDeadlines&) = delete;
  ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

  void Start();
  void Stop();

  // A new connection on socket fd; its entry lives until Closed, which must
  // come before the socket is closed (so that no later socket of the same
  // number is shut down).
  Entry* Opened(int fd);
  void Closed(Entry* entry);

  void HeadDone(Entry* entry);
  void BodyReceived(Entry* entry, uint64_t bytes);
  void Serving(Entry* entry);
  void RequestDone(Entry* entry);

  // Shuts down the connections past their deadline at now; how many.
  size_t ShutOverdue(Clock::time_point now);

  // Connections open and not shut down.
  size_t Live() const;
  // Shuts down the connection that has waited longest for its next request,
  // an idle keep-alive one before one still sending its first head, never
  // keep; false when every other connection is busy with a request.
  bool ShutLongestWaiting(const Entry* keep);

  // Called on the watchdog's thread once a tick with Live(); set before Start.
  void OnTick(void (*tick)(void* cls, size_t live), void* cls) {
    m_tick = tick;
    m_tickCls = cls;
  }

 private:
  enum class Phase { kHead, kBody, kServing };
  void SetPhase(Entry* entry, Phase phase);
  bool Overdue(const Entry& entry, Clock::time_point now) const;
  void Shut(Entry* entry);
  void Watch();

  const std::chrono::milliseconds m_headTime;
  const uint32_t m_minBodyRate;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::unordered_set<Entry*> m_entries;
  size_t m_shut = 0;  // entries shut down and not yet closed
  void (*m_tick)(void*, size_t) = nullptr;
  void* m_tickCls = nullptr;
  std::thread m_watchdog;
};
