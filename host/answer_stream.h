// A module's answer on its way out while the module still writes it. Small
// writes are kept here, up to a bound, and the worker goes on at once; a
// write that does not fit is handed over as it stands and the worker waits
// until the connection has taken it. So an answer holds at most the bound
// and the block the module wrote, however large the page or the download,
// and a download written a kilobyte at a time does not wait for the
// connection at every kilobyte. The event thread reads from it in the
// library's content callback and suspends the connection while there is
// nothing to send yet.
#pragma once
#include <microhttpd.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class AnswerStream {
 public:
  // first: bytes written before the answer began to stream.
  AnswerStream(MHD_Connection* c, std::string first);
  AnswerStream(const AnswerStream&) = delete;
  AnswerStream& operator=(const AnswerStream&) = delete;

  // Bytes kept for the connection at most: what a write may leave behind.
  static constexpr size_t kKept = 64 * 1024;

  // On the worker. Keeps the bytes when they fit beside those kept; else
  // waits until the connection has taken them. False once the answer is
  // abandoned (the connection ended, or the server stops).
  bool Write(const char* data, size_t size);
  // On the worker: the answer is whole. result: the module's result code.
  void Finish(int result);
  // On the worker: the module's result code so far, for an answer that
  // ends before the module does.
  void NoteResult(int result);

  // On the event thread, from the content callback: bytes copied to buf, 0
  // with the connection suspended until there is more, or the library's
  // end-of-stream or error mark.
  ssize_t Read(char* buf, size_t max);
  // On the event thread: the response is gone; the worker stops waiting.
  void Abandon();

  // For the access line, once the answer has ended.
  int Result();
  uint64_t Sent();

 private:
  void Wake();
  size_t Kept() const { return m_kept.size() - m_keptSent; }
  void Keep(const char* data, size_t size);
  bool HandOver(std::unique_lock<std::mutex>& hold, const char* data, size_t size);

  std::mutex m_lock;
  std::condition_variable m_taken;
  MHD_Connection* m_connection;
  std::string m_kept;  // the bytes written before it began, then small writes
  size_t m_keptSent = 0;
  const char* m_data = nullptr;  // the block being taken, the worker's own
  size_t m_left = 0;
  uint64_t m_sent = 0;
  int m_result = -1;
  bool m_finished = false;
  bool m_abandoned = false;
  bool m_suspended = false;
};
