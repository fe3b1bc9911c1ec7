// Deadlines that slow clients cannot stretch. The idle time-out alone lets a
// client keep a connection for ever by sending a byte now and then; so the
// request line and headers must be in within the head time (counted from the
// connection's start, or from the end of its previous request), and once the
// head is in, the body must arrive at the minimum average rate after a grace
// as long as the head time. While a request is served there is no deadline.
// A watchdog thread shuts the socket of a connection past its deadline down;
// the connection's own thread then sees the end and closes it.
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

 private:
  enum class Phase { kHead, kBody, kServing };
  void SetPhase(Entry* entry, Phase phase);
  bool Overdue(const Entry& entry, Clock::time_point now) const;
  void Watch();

  const std::chrono::milliseconds m_headTime;
  const uint32_t m_minBodyRate;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::unordered_set<Entry*> m_entries;
  std::thread m_watchdog;
};
