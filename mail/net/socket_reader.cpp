/*
 * Reads server replies line by line from a socket through one heap buffer, which Fill refills
 * whenever ReadLine or ReadBytes has used it up. Before each receive, WithinLimits checks the
 * watched client and the deadline. Every failure goes through Stop or Exceed, which empty the
 * buffer and mark the reader stopped, so each later read fails at once. Exceed also keeps the
 * first limit crossed, for GetExceededLimit and TakeExceededLimit.
 */
#include "mail/net/socket_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/client_presence.h"

namespace {

// The runs between carriage returns, each appended whole.
void AppendWithoutCr(std::string& text, const char* bytes, size_t count) {
  // Drops every carriage return, not only one before a line feed: "ab\rc" appends the run "ab",
  // skips three bytes, then appends "c".
  while (count > 0) {
    const void* cr = std::memchr(bytes, '\r', count);
    const size_t run = cr ? size_t(static_cast<const char*>(cr) - bytes) : count;
    text.append(bytes, run);
    const size_t skipped = run + (cr ? 1 : 0);
    bytes += skipped;
    count -= skipped;
  }
}

}  // namespace

// Resets the buffer, stop state, start time and recorded limit, but keeps the deadline, caps and
// client watch set before. Any negative time-out becomes -1, which WithinLimits reads from the
// socket on first need.
void CSocketReader::Attach(SOCKET socket, int socketTimeoutMs) {
  m_socket = socket;
  m_socketTimeoutMs = socketTimeoutMs < 0 ? -1 : socketTimeoutMs;
  m_filled = 0;
  m_position = 0;
  m_stopped = false;
  m_status = net::IoStatus::kOk;
  m_start = std::chrono::steady_clock::now();
  m_exceeded = Limit::kNone;
  m_exceededTaken = false;
}

void CSocketReader::Stop(net::IoStatus status) {
  m_stopped = true;
  m_status = status;
  m_filled = m_position = 0;
}

void CSocketReader::Exceed(Limit limit) {
  // Only the first limit is kept, so a later time-out cannot replace an earlier size refusal.
  if (m_exceeded == Limit::kNone) m_exceeded = limit;
  Stop(limit == Limit::kTime ? net::IoStatus::kTimedOut : net::IoStatus::kFailed);
}

CSocketReader::Limit CSocketReader::TakeExceededLimit() {
  if (m_exceededTaken) return Limit::kNone;
  // Marked taken only when a limit was exceeded, so a kNone answer leaves a later limit to be
  // taken; only Attach clears the mark.
  m_exceededTaken = m_exceeded != Limit::kNone;
  return m_exceeded;
}

bool CSocketReader::WithinLimits() {
  if (m_watchClient && ClientGone()) {
    Exceed(Limit::kClientGone);
    return false;
  }
  if (m_deadlineMs == 0) return true;
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - m_start);
  const long long left = m_deadlineMs - spent.count();
  if (left <= 0) {
    Exceed(Limit::kTime);
    return false;
  }
  // The socket's own time-out ends a shorter wait by itself.
  if (m_socketTimeoutMs < 0) m_socketTimeoutMs = net::GetTimeout(m_socket);
  // When the socket's time-out is no longer than the time left, the receive ends in time by
  // itself. With a deadline of 30000 ms and 25000 spent, 5000 are left: a 3000 ms time-out needs
  // no wait, and a 10000 ms one waits at most 5000 ms here.
  if (m_socketTimeoutMs > 0 && m_socketTimeoutMs <= left) return true;
  const net::IoStatus waited = net::WaitReadable(m_socket, int(left));
  if (waited == net::IoStatus::kOk) return true;
  if (waited == net::IoStatus::kTimedOut) {
    Exceed(Limit::kTime);
  } else {
    Stop(waited);
  }
  return false;
}

bool CSocketReader::Fill() {
  if (m_stopped || m_socket == INVALID_SOCKET) return false;
  if (!WithinLimits()) return false;
  size_t received = 0;
  net::IoStatus status = net::Receive(m_socket, m_buffer.get(), kBufferSize, &received);
  // A successful receive of no bytes is the peer closing; it is reported as kClosed so that
  // ReadLine can end a last line.
  if (status == net::IoStatus::kOk && received == 0) status = net::IoStatus::kClosed;
  if (status == net::IoStatus::kTimedOut) {
    Exceed(Limit::kTime);
    return false;
  }
  if (status != net::IoStatus::kOk) {
    Stop(status);
    return false;
  }
  m_filled = int(received);
  m_position = 0;
  return true;
}

bool CSocketReader::ReadLine(CString& line) {
  std::string text;
  if (!ReadLine(text)) return false;
  line = CString(std::move(text));
  return true;
}

bool CSocketReader::ReadLine(std::string& text) {
  text.clear();
  for (;;) {
    if (m_position >= m_filled && !Fill()) {
      // A timed-out or failed receive ends no line; the end of the stream does.
      if (text.empty() || m_status != net::IoStatus::kClosed) return false;
      break;
    }
    // A whole run of the buffer at a time: a long line costs no call per byte.
    const char* start = m_buffer.get() + m_position;
    const size_t available = size_t(m_filled - m_position);
    const void* lf = std::memchr(start, '\n', available);
    const size_t n = lf ? size_t(static_cast<const char*>(lf) - start) : available;
    AppendWithoutCr(text, start, n);
    m_position += int(n) + (lf ? 1 : 0);
    // The check comes after appending, so a line of exactly the smaller cap passes and one byte
    // more stops the reader.
    if (text.size() > std::min(m_maxLine, m_messageCap)) {
      Exceed(Limit::kSize);
      return false;
    }
    if (lf) break;
  }
  return true;
}

bool CSocketReader::ReadBytes(std::string& out, size_t count) {
  // Refused before any byte is read; out stays untouched on any failure, since bytes is local.
  if (count > std::min(m_maxLine, m_messageCap)) {
    Exceed(Limit::kSize);
    return false;
  }
  // Held only as the bytes arrive: the announced count reserves nothing.
  std::string bytes;
  while (bytes.size() < count) {
    if (m_position >= m_filled && !Fill()) return false;
    const size_t n = std::min(count - bytes.size(), size_t(m_filled - m_position));
    bytes.append(m_buffer.get() + m_position, n);
    m_position += int(n);
  }
  out = std::move(bytes);
  return true;
}
