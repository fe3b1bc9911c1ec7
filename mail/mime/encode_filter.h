// CEncodeFilter: the common ground of the transfer encoders. Raw bytes come
// in through WriteBytes (texts and characters too, so nothing passes on
// unencoded); the encoded lines collect in one block that goes to the next
// link whole, so the link behind sees few large writes.
#pragma once
#include <cstddef>
#include <memory>

#include "mail/mime/output_filter.h"

class CEncodeFilter : public COutputFilter {
 public:
  // Each encoder takes the raw bytes its own way.
  COutputFilter* WriteBytes(const void* bytes, int count) override = 0;
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;

  // Hands on the block. Encoders finish their own state first, then call this.
  bool Finish() override;

 protected:
  static constexpr size_t kBlockSize = 64 * 1024;

  explicit CEncodeFilter(COutputFilter* next);

  // Room for count more characters (at most kBlockSize), handing the block on
  // first when it lacks the room; Commit then takes the characters written.
  char* Room(size_t count);
  void Commit(char* end) { m_used = size_t(end - m_block.get()); }
  // Characters of any number, or one.
  void Put(const char* text, size_t count);
  void Put(char c) {
    char* room = Room(1);
    *room = c;
    Commit(room + 1);
  }
  void PutLineEnd() { Put("\r\n", 2); }
  void Flush();

 private:
  std::unique_ptr<char[]> m_block;
  size_t m_used = 0;
};
