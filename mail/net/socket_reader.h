// CSocketReader: the reply lines of a mail server, read through one receive
// buffer. Carriage returns are dropped, a line feed ends a line, and the
// bytes before the end of the stream count as a last line. Each receive
// waits no longer than the socket's time-out, and a line longer than the cap
// is refused: in both cases the reader stops, since the stream is no longer
// at a line boundary, and every later read fails too.
//
// The reader also bounds the whole exchange: no receive starts after its
// deadline (counted from Attach) or once the browser has gone (when asked
// to watch it), and the callers refuse a message larger than its cap; each
// of these stops the reader and is kept as the limit the exchange exceeded.
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/cstring.h"
#include "platform/socket.h"
#include "platform/types.h"

class CSocketReader {
 public:
  // A message arrives in few receives.
  static constexpr int kBufferSize = 65536;
  static constexpr size_t kDefaultMaxLine = size_t(64) << 20;

  enum class Limit {
    kNone,
    kTime,        // the deadline passed, or the server fell silent
    kSize,        // a message or reply beyond the cap
    kClientGone,  // nobody waits for the answer any more
  };

  CSocketReader() = default;
  CSocketReader(const CSocketReader&) = delete;
  CSocketReader& operator=(const CSocketReader&) = delete;

  // Starts reading a socket (not owned) with an empty buffer. The socket's
  // time-out is read once per attach (set it before the first read), unless
  // the caller, who gave it, says what it is (socketTimeoutMs >= 0).
  void Attach(SOCKET socket, int socketTimeoutMs = -1);
  void SetMaxLineLength(size_t bytes) { m_maxLine = bytes; }
  // The whole exchange's time from Attach on (0: none); kept over Attach.
  void SetDeadline(int milliseconds) { m_deadlineMs = milliseconds > 0 ? milliseconds : 0; }
  // The most bytes one message, reply or literal may hold; kept over Attach.
  void SetMessageCap(size_t bytes) { m_messageCap = bytes; }
  size_t GetMessageCap() const { return m_messageCap; }
  // Whether a browser that has gone ends the exchange (not for a send, which
  // must finish whoever waits for it).
  void SetWatchClient(bool watch) { m_watchClient = watch; }
  // Ends the exchange at a limit: the reader stops as for a failed receive
  // (kTime as for a silent server).
  void Exceed(Limit limit);
  Limit GetExceededLimit() const { return m_exceeded; }
  // The exceeded limit once: kNone after the first call (until it is exceeded again).
  Limit TakeExceededLimit();

  // One line without its line end. false, with line unchanged, when the
  // stream ended before any byte of it, a receive failed or timed out, or the
  // line grew beyond the cap.
  bool ReadLine(CString& line);
  // The same into text, whose storage is reused from line to line (text is
  // left unspecified on failure).
  bool ReadLine(std::string& text);
  // Exactly count bytes as they come (a literal of a reply); false as above.
  bool ReadBytes(std::string& out, size_t count);

  // Why the last read failed: kTimedOut for a silent server, kClosed at the
  // end of the stream, kFailed for a failed receive or an endless line.
  net::IoStatus GetLastStatus() const { return m_status; }

 private:
  // Receives into the empty buffer; false when nothing more can be had.
  bool Fill();
  // Before a receive: false (the reader stopped) past the deadline or with
  // the browser gone; waits for input no longer than the deadline allows.
  bool WithinLimits();
  void Stop(net::IoStatus status);

  SOCKET m_socket = INVALID_SOCKET;
  int m_socketTimeoutMs = -1;  // the socket's own time-out; -1 until read
  // On the heap: readers also live on small worker stacks.
  std::unique_ptr<char[]> m_buffer{new char[kBufferSize]};
  int m_filled = 0;
  int m_position = 0;
  bool m_stopped = false;
  net::IoStatus m_status = net::IoStatus::kOk;
  size_t m_maxLine = kDefaultMaxLine;
  size_t m_messageCap = kDefaultMaxLine;
  int m_deadlineMs = 0;
  bool m_watchClient = false;
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
  Limit m_exceeded = Limit::kNone;
  bool m_exceededTaken = false;
};
