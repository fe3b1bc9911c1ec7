/*
 * Tracks each open connection's phase (waiting for a head, receiving a body, being served) and
 * when that phase began, and runs a watchdog thread that shuts down the sockets past their
 * deadline. Event threads register a socket with Opened, move it through HeadDone, BodyReceived,
 * Serving and RequestDone, and call Closed before closing it. The phase and its start are read as
 * one atomic word, while the set of entries, their shut marks and the shut count are under m_lock.
 * A shutdown only ends the socket; the server closes it later, and Closed then lowers the shut
 * count.
 */
#include "host/connection_deadline.h"

#include <sys/socket.h>

#include <atomic>

// A connection's phase and when it began are one word, written by the
// connection's own event thread without the lock and read whole by the
// watchdog: it never sees a new phase with the old time. The lock guards the
// set of entries and their shut marks.
struct ConnectionDeadlines::Entry {
  // The socket to shut down; set once in Opened.
  int fd = -1;
  std::atomic<uint64_t> phaseSince{0};  // phase in the top bits, its start below
  std::atomic<uint64_t> bodyBytes{0};
  std::atomic<bool> served{false};  // has answered a request: idle between requests
  // Read and written only under m_lock; keeps a socket from being shut down twice and from being
  // counted twice in m_shut.
  bool shut = false;
};

namespace {

// The top two bits hold the phase (0 to 2 fit); the low 62 bits hold the start in steady-clock
// nanoseconds, which wrap only after 2^62 ns, about 146 years.
constexpr int kPhaseShift = 62;
constexpr uint64_t kTimeMask = (uint64_t(1) << kPhaseShift) - 1;

uint64_t Pack(int phase, ConnectionDeadlines::Clock::time_point since) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(since.time_since_epoch()).count();
  // Example: kBody (1) begun at 5,000 ns packs to (1 << 62) | 5000; PhaseOf gives back 1 and
  // SinceOf 5,000 ns.
  return (uint64_t(phase) << kPhaseShift) | (uint64_t(ns) & kTimeMask);
}

int PhaseOf(uint64_t packed) {
  return int(packed >> kPhaseShift);
}

ConnectionDeadlines::Clock::time_point SinceOf(uint64_t packed) {
  return ConnectionDeadlines::Clock::time_point(std::chrono::nanoseconds(packed & kTimeMask));
}

}  // namespace

ConnectionDeadlines::ConnectionDeadlines(std::chrono::milliseconds headTime, uint32_t minBodyRate)
    : m_headTime(headTime), m_minBodyRate(minBodyRate) {}

void ConnectionDeadlines::Start() {
  std::lock_guard<std::mutex> hold(m_lock);
  // A second Start while the watchdog runs does nothing.
  if (m_watchdog.joinable()) return;
  m_stopping = false;
  m_watchdog = std::thread(&ConnectionDeadlines::Watch, this);
}

void ConnectionDeadlines::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Set under the lock so the watchdog cannot miss it between its check and its wait.
    m_stopping = true;
  }
  m_wake.notify_all();
  // Stop may run twice, explicitly and from the destructor; the second time the thread is no
  // longer joinable and the join is skipped.
  if (m_watchdog.joinable()) m_watchdog.join();
}

ConnectionDeadlines::Entry* ConnectionDeadlines::Opened(int fd) {
  // The phase is set before the entry joins the set: a default word of 0 reads as kHead begun at
  // time zero, which the watchdog would find overdue at once.
  Entry* entry = new Entry;
  entry->fd = fd;
  entry->phaseSince = Pack(int(Phase::kHead), Clock::now());
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.insert(entry);
  return entry;
}

void ConnectionDeadlines::Closed(Entry* entry) {
  if (!entry) return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.erase(entry);
    // A shut entry leaves m_shut too, so Live stays the count of open connections not shut down.
    if (entry->shut) --m_shut;
  }
  // Deleted outside the lock; once out of the set no other thread reaches it.
  delete entry;
}

void ConnectionDeadlines::SetPhase(Entry* entry, Phase phase) {
  if (!entry) return;
  // The count is cleared before the release store of the new phase, so a reader that acquires that
  // phase sees the count of this phase only.
  entry->bodyBytes.store(0, std::memory_order_relaxed);
  entry->phaseSince.store(Pack(int(phase), Clock::now()), std::memory_order_release);
}

void ConnectionDeadlines::HeadDone(Entry* entry) {
  SetPhase(entry, Phase::kBody);
}

void ConnectionDeadlines::BodyReceived(Entry* entry, uint64_t bytes) {
  if (!entry) return;
  entry->bodyBytes.fetch_add(bytes, std::memory_order_relaxed);
}

void ConnectionDeadlines::Serving(Entry* entry) {
  SetPhase(entry, Phase::kServing);
}

void ConnectionDeadlines::RequestDone(Entry* entry) {
  if (!entry) return;
  // The served mark makes this idle keep-alive connection the first choice of ShutLongestWaiting.
  entry->served.store(true, std::memory_order_relaxed);
  SetPhase(entry, Phase::kHead);
}

size_t ConnectionDeadlines::Live() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_entries.size() - m_shut;
}

bool ConnectionDeadlines::ShutLongestWaiting(const Entry* keep) {
  std::lock_guard<std::mutex> hold(m_lock);
  Entry* longest = nullptr;
  bool longestServed = false;
  Clock::time_point longestSince;
  for (Entry* entry : m_entries) {
    const uint64_t packed = entry->phaseSince.load(std::memory_order_acquire);
    // Only connections waiting for a head are candidates; those receiving a body or being served
    // are left alone.
    if (entry == keep || entry->shut || PhaseOf(packed) != int(Phase::kHead)) continue;
    const bool served = entry->served.load(std::memory_order_relaxed);
    const Clock::time_point since = SinceOf(packed);
    // Served wins over unserved (true > false), then the earlier start among equals; example: a
    // keep-alive idle for 10 s goes before a new connection waiting for 20 s.
    if (!longest || served > longestServed || (served == longestServed && since < longestSince)) {
      longest = entry;
      longestServed = served;
      longestSince = since;
    }
  }
  if (!longest) return false;
  Shut(longest);
  return true;
}

// Under the lock, where the socket is still open: Closed has not run for it.
void ConnectionDeadlines::Shut(Entry* entry) {
  // Shutdown, not close: the descriptor stays the server's, which sees the end and closes it.
  shutdown(entry->fd, SHUT_RDWR);
  entry->shut = true;
  ++m_shut;
}

bool ConnectionDeadlines::Overdue(const Entry& entry, Clock::time_point now) const {
  const uint64_t packed = entry.phaseSince.load(std::memory_order_acquire);
  const auto elapsed = now - SinceOf(packed);
  const int phase = PhaseOf(packed);
  // No deadline while serving; within the head time neither other phase is overdue, which gives
  // the body its grace.
  if (entry.shut || phase == int(Phase::kServing) || elapsed <= m_headTime) return false;
  if (phase == int(Phase::kHead)) return true;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // The elapsed time counts from HeadDone, grace included; example: at 100 B/s after 20 s the body
  // needs 2,000 bytes, so 1,500 is overdue.
  return double(entry.bodyBytes.load(std::memory_order_relaxed)) < double(m_minBodyRate) * seconds;
}

size_t ConnectionDeadlines::ShutOverdue(Clock::time_point now) {
  std::lock_guard<std::mutex> hold(m_lock);
  size_t shut = 0;
  for (Entry* entry : m_entries) {
    if (!Overdue(*entry, now)) continue;
    Shut(entry);
    ++shut;
  }
  return shut;
}

void ConnectionDeadlines::Watch() {
  // A tenth of the head time, within [50 ms, 1 s]: deadlines are met to
  // about that much.
  const auto tick = std::min(std::chrono::milliseconds(1000),
                             std::max(std::chrono::milliseconds(50), m_headTime / 10));
  std::unique_lock<std::mutex> hold(m_lock);
  while (!m_stopping) {
    // Stop's notify ends the wait early; a spurious wakeup only makes a tick early.
    m_wake.wait_for(hold, tick);
    if (m_stopping) break;
    // Live is counted under the lock, before this tick's shutdowns.
    const size_t live = m_entries.size() - m_shut;
    // Unlocked because ShutOverdue takes m_lock itself, and the tick callback runs without it.
    hold.unlock();
    ShutOverdue(Clock::now());
    if (m_tick) m_tick(m_tickCls, live);
    hold.lock();
  }
}
