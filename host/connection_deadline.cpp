#include "host/connection_deadline.h"

#include <sys/socket.h>

struct ConnectionDeadlines::Entry {
  int fd = -1;
  Phase phase = Phase::kHead;
  Clock::time_point since;  // when the phase began
  uint64_t bodyBytes = 0;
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
    // Under the lock the socket is still open: Closed has not run for it.
    shutdown(entry->fd, SHUT_RDWR);
    entry->shut = true;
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
    hold.unlock();
    ShutOverdue(Clock::now());
    hold.lock();
  }
}
