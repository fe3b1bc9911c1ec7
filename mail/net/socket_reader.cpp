#include "mail/net/socket_reader.h"

#include <algorithm>
#include <cstring>

void CSocketReader::Attach(SOCKET socket) {
  socket_ = socket;
  filled_ = 0;
  position_ = 0;
  stopped_ = false;
  status_ = net::IoStatus::kOk;
}

void CSocketReader::Stop(net::IoStatus status) {
  stopped_ = true;
  status_ = status;
  filled_ = position_ = 0;
}

bool CSocketReader::Fill() {
  if (stopped_ || socket_ == INVALID_SOCKET) return false;
  size_t received = 0;
  net::IoStatus status = net::Receive(socket_, buffer_, sizeof buffer_, &received);
  if (status == net::IoStatus::kOk && received == 0) status = net::IoStatus::kClosed;
  if (status != net::IoStatus::kOk) {
    Stop(status);
    return false;
  }
  filled_ = int(received);
  position_ = 0;
  return true;
}

BOOL CSocketReader::ReadLine(CString& line) {
  std::string text;
  for (;;) {
    if (position_ >= filled_ && !Fill()) {
      // A timed-out or failed receive ends no line; the end of the stream does.
      if (text.empty() || status_ != net::IoStatus::kClosed) return FALSE;
      break;
    }
    // A whole run of the buffer at a time: a long line costs no call per byte.
    const char* start = buffer_ + position_;
    const size_t available = size_t(filled_ - position_);
    const void* lf = std::memchr(start, '\n', available);
    const size_t n = lf ? size_t(static_cast<const char*>(lf) - start) : available;
    for (size_t i = 0; i < n; ++i) {
      if (start[i] != '\r') text += start[i];
    }
    position_ += int(n) + (lf ? 1 : 0);
    if (text.size() > maxLine_) {
      Stop(net::IoStatus::kFailed);
      return FALSE;
    }
    if (lf) break;
  }
  line = CString(std::move(text));
  return TRUE;
}

BOOL CSocketReader::ReadBytes(std::string& out, size_t count) {
  if (count > maxLine_) {
    Stop(net::IoStatus::kFailed);
    return FALSE;
  }
  std::string bytes;
  bytes.reserve(count);
  while (bytes.size() < count) {
    if (position_ >= filled_ && !Fill()) return FALSE;
    const size_t n = std::min(count - bytes.size(), size_t(filled_ - position_));
    bytes.append(buffer_ + position_, n);
    position_ += int(n);
  }
  out = std::move(bytes);
  return TRUE;
}
