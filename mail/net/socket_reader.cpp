#include "mail/net/socket_reader.h"

#include <algorithm>
#include <cstring>

void CSocketReader::Attach(SOCKET socket) {
  m_socket = socket;
  m_filled = 0;
  m_position = 0;
  m_stopped = false;
  m_status = net::IoStatus::kOk;
}

void CSocketReader::Stop(net::IoStatus status) {
  m_stopped = true;
  m_status = status;
  m_filled = m_position = 0;
}

bool CSocketReader::Fill() {
  if (m_stopped || m_socket == INVALID_SOCKET) return false;
  size_t received = 0;
  net::IoStatus status = net::Receive(m_socket, m_buffer, sizeof m_buffer, &received);
  if (status == net::IoStatus::kOk && received == 0) status = net::IoStatus::kClosed;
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
  for (;;) {
    if (m_position >= m_filled && !Fill()) {
      // A timed-out or failed receive ends no line; the end of the stream does.
      if (text.empty() || m_status != net::IoStatus::kClosed) return false;
      break;
    }
    // A whole run of the buffer at a time: a long line costs no call per byte.
    const char* start = m_buffer + m_position;
    const size_t available = size_t(m_filled - m_position);
    const void* lf = std::memchr(start, '\n', available);
    const size_t n = lf ? size_t(static_cast<const char*>(lf) - start) : available;
    for (size_t i = 0; i < n; ++i) {
      if (start[i] != '\r') text += start[i];
    }
    m_position += int(n) + (lf ? 1 : 0);
    if (text.size() > m_maxLine) {
      Stop(net::IoStatus::kFailed);
      return false;
    }
    if (lf) break;
  }
  line = CString(std::move(text));
  return true;
}

bool CSocketReader::ReadBytes(std::string& out, size_t count) {
  if (count > m_maxLine) {
    Stop(net::IoStatus::kFailed);
    return false;
  }
  std::string bytes;
  bytes.reserve(count);
  while (bytes.size() < count) {
    if (m_position >= m_filled && !Fill()) return false;
    const size_t n = std::min(count - bytes.size(), size_t(m_filled - m_position));
    bytes.append(m_buffer + m_position, n);
    m_position += int(n);
  }
  out = std::move(bytes);
  return true;
}
