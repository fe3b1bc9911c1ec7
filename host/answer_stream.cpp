#include "host/answer_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/client_connection.h"

AnswerStream::AnswerStream(MHD_Connection* c, std::string first)
    : m_connection(c), m_kept(std::move(first)) {}

// Under the lock: the connection goes on with what has changed.
void AnswerStream::Wake() {
  if (!m_suspended) return;
  m_suspended = false;
  MHD_resume_connection(m_connection);
}

bool AnswerStream::Write(const char* data, size_t size) {
  std::unique_lock<std::mutex> hold(m_lock);
  if (m_abandoned) return false;
  if (Kept() + size > kKept) return HandOver(hold, data, size);
  Keep(data, size);
  Wake();
  return true;
}

// Under the lock: room is made at the front of the kept bytes only when
// the write would not fit behind them. The room is taken whole at once, so
// the kept bytes never hold more memory than the bound.
void AnswerStream::Keep(const char* data, size_t size) {
  if (m_kept.capacity() < kKept) m_kept.reserve(kKept);
  if (m_kept.size() + size > kKept) {
    m_kept.erase(0, m_keptSent);
    m_keptSent = 0;
  }
  m_kept.append(data, size);
}

// The block goes out from the worker's own memory after the bytes kept
// before it; the worker waits until it is taken.
bool AnswerStream::HandOver(std::unique_lock<std::mutex>& hold, const char* data, size_t size) {
  m_data = data;
  m_left = size;
  Wake();
  // A client that stops reading must not keep the server from stopping.
  while (m_left && !m_abandoned) {
    if (m_taken.wait_for(hold, std::chrono::milliseconds(200)) == std::cv_status::timeout &&
        ClientConnection::Stopping()) {
      m_abandoned = true;
      Wake();
    }
  }
  m_data = nullptr;
  m_left = 0;
  return !m_abandoned;
}

void AnswerStream::Finish(int result) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_result = result;
  m_finished = true;
  Wake();
}

void AnswerStream::NoteResult(int result) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_result = result;
}

ssize_t AnswerStream::Read(char* buf, size_t max) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_abandoned) return MHD_CONTENT_READER_END_WITH_ERROR;
  size_t n = 0;
  if (Kept()) {
    n = std::min(max, Kept());
    std::memcpy(buf, m_kept.data() + m_keptSent, n);
    m_keptSent += n;
    if (!Kept()) {
      m_kept.clear();
      m_keptSent = 0;
    }
  } else if (m_left) {
    n = std::min(max, m_left);
    std::memcpy(buf, m_data, n);
    m_data += n;
    m_left -= n;
    if (!m_left) m_taken.notify_one();
  } else if (m_finished) {
    return MHD_CONTENT_READER_END_OF_STREAM;
  } else {
    m_suspended = true;
    MHD_suspend_connection(m_connection);
    return 0;
  }
  m_sent += n;
  return static_cast<ssize_t>(n);
}

void AnswerStream::Abandon() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_abandoned = true;
  m_taken.notify_one();
}

int AnswerStream::Result() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_result;
}

uint64_t AnswerStream::Sent() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_sent;
}
