// CSocketReader: the reply lines of a mail server, read through one receive
// buffer. Carriage returns are dropped, a line feed ends a line, and the
// bytes before the end of the stream count as a last line. Each receive
// waits no longer than the socket's time-out, and a line longer than the cap
// is refused: in both cases the reader stops, since the stream is no longer
// at a line boundary, and every later read fails too.
#pragma once
#include <cstddef>
#include <string>

#include "platform/cstring.h"
#include "platform/socket.h"
#include "platform/types.h"

class CSocketReader {
 public:
  static constexpr int kBufferSize = 4096;
  static constexpr size_t kDefaultMaxLine = size_t(64) << 20;

  CSocketReader() = default;
  CSocketReader(const CSocketReader&) = delete;
  CSocketReader& operator=(const CSocketReader&) = delete;

  // Starts reading a socket (not owned) with an empty buffer.
  void Attach(SOCKET socket);
  void SetMaxLineLength(size_t bytes) { m_maxLine = bytes; }

  // One line without its line end. false, with line unchanged, when the
  // stream ended before any byte of it, a receive failed or timed out, or the
  // line grew beyond the cap.
  bool ReadLine(CString& line);
  // Exactly count bytes as they come (a literal of a reply); false as above.
  bool ReadBytes(std::string& out, size_t count);

  // Why the last read failed: kTimedOut for a silent server, kClosed at the
  // end of the stream, kFailed for a failed receive or an endless line.
  net::IoStatus GetLastStatus() const { return m_status; }

 private:
  // Receives into the empty buffer; false when nothing more can be had.
  bool Fill();
  void Stop(net::IoStatus status);

  SOCKET m_socket = INVALID_SOCKET;
  char m_buffer[kBufferSize];
  int m_filled = 0;
  int m_position = 0;
  bool m_stopped = false;
  net::IoStatus m_status = net::IoStatus::kOk;
  size_t m_maxLine = kDefaultMaxLine;
};
