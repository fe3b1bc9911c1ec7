#include "host/connection_deadline.h"

#include <sys/socket.h>

struct ConnectionDeadlines::Entry {
  int fd = -1;
  Phase phase = Phase::kHead;
  Clock::time_point since;  // when the phase began
  uint64_t bodyBytes = 0;
  bool served = false;  // has answered a request: idle between requests
  bool shut = false;
};

ConnectionDeadlines::ConnectionDeadlines(std::chrono::milliseconds headTime, uint32_t minBodyRate)
    : m_headTime(headTime), m_minBodyRate(minBodyRate) {}

void ConnectionDeadlines::Start() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_watchdog.joinable()) return;
  m_stopping = false;
  m_watchdog = std::thread(&ConnectionDeadlines::Watch, this);
}

void ConnectionDeadlines::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_watchdog.joinable()) m_watchdog.join();
}

ConnectionDeadlines::Entry* ConnectionDeadlines::Opened(int fd) {
  Entry* entry = new Entry;
  entry->fd = fd;
  entry->since = Clock::now();
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.insert(entry);
  return entry;
}

void ConnectionDeadlines::Closed(Entry* entry) {
  if (!entry) return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.erase(entry);
    if (entry->shut) --m_shut;
  }
  delete entry;
}

void ConnectionDeadlines::SetPhase(Entry* entry, Phase phase) {
  if (!entry) return;
  std::lock_guard<std::mutex> hold(m_lock);
  entry->phase = phase;
  entry->since = Clock::now();
  entry->bodyBytes = 0;
}

void ConnectionDeadlines::HeadDone(Entry* entry) {
  SetPhase(entry, Phase::kBody);
}

void ConnectionDeadlines::BodyReceived(Entry* entry, uint64_t bytes) {
  if (!entry) return;
  std::lock_guard<std::mutex> hold(m_lock);
  entry->bodyBytes += bytes;
}

void ConnectionDeadlines::Serving(Entry* entry) {
  SetPhase(entry, Phase::kServing);
}

void ConnectionDeadlines::RequestDone(Entry* entry) {
  SetPhase(entry, Phase::kHead);
  if (!entry) return;
  std::lock_guard<std::mutex> hold(m_lock);
  entry->served = true;
}

size_t ConnectionDeadlines::Live() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_entries.size() - m_shut;
}

bool ConnectionDeadlines::ShutLongestWaiting(const Entry* keep) {
  std::lock_guard<std::mutex> hold(m_lock);
  Entry* longest = nullptr;
  for (Entry* entry : m_entries) {
    if (entry == keep || entry->shut || entry->phase != Phase::kHead) continue;
    if (!longest || entry->served > longest->served ||
        (entry->served == longest->served && entry->since < longest->since)) {
      longest = entry;
    }
  }
  if (!longest) return false;
  Shut(longest);
  return true;
}

// Under the lock, where the socket is still open: Closed has not run for it.
void ConnectionDeadlines::Shut(Entry* entry) {
  shutdown(entry->fd, SHUT_RDWR);
  entry->shut = true;
  ++m_shut;
}

bool ConnectionDeadlines::Overdue(const Entry& entry, Clock::time_point now) const {
  const auto elapsed = now - entry.since;
  if (entry.shut || entry.phase == Phase::kServing || elapsed <= m_headTime) return false;
  if (entry.phase == Phase::kHead) return true;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  return double(entry.bodyBytes) < double(m_minBodyRate) * seconds;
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
    m_wake.wait_for(hold, tick);
    if (m_stopping) break;
    const size_t live = m_entries.size() - m_shut;
    hold.unlock();
    ShutOverdue(Clock::now());
    if (m_tick) m_tick(m_tickCls, live);
    hold.lock();
  }
}
