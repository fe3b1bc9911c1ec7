/*
 * Collects encoded characters in one 64 KiB block. Room hands the block to the next filter when it
 * lacks space, Put copies in pieces no larger than the block, and Finish flushes whatever remains.
 */
#include "mail/mime/encode_filter.h"

#include <algorithm>
#include <cstring>

CEncodeFilter::CEncodeFilter(COutputFilter* next)
    : COutputFilter(next), m_block(new char[kBlockSize]) {}

COutputFilter* CEncodeFilter::WriteText(const char* text) {
  if (text) WriteBytes(text, int(strlen(text)));
  return this;
}

COutputFilter* CEncodeFilter::WriteChar(char c) {
  return WriteBytes(&c, 1);
}

bool CEncodeFilter::Finish() {
  Flush();
  return true;
}

char* CEncodeFilter::Room(size_t count) {
  if (kBlockSize - m_used < count) Flush();
  return m_block.get() + m_used;
}

void CEncodeFilter::Put(const char* text, size_t count) {
  while (count > 0) {
    size_t n = std::min(count, kBlockSize);
    char* room = Room(n);
    memcpy(room, text, n);
    Commit(room + n);
    text += n;
    count -= n;
  }
}

void CEncodeFilter::Flush() {
  // Without a next filter, the block's characters are dropped and the block still empties.
  if (m_used && m_next) m_next->WriteBytes(m_block.get(), int(m_used));
  m_used = 0;
}
