#include "mail/net/dot_stuffing_filter.h"

#include <cstring>

COutputFilter* CDotStuffingFilter::WriteText(const char* text) {
  return text ? WriteBytes(text, int(std::strlen(text))) : this;
}

COutputFilter* CDotStuffingFilter::WriteChar(char c) {
  return WriteBytes(&c, 1);
}

// Runs between line starts that need a dot pass on whole: an attachment's
// megabytes cost one memchr per line and a few large writes.
COutputFilter* CDotStuffingFilter::WriteBytes(const void* bytes, int count) {
  if (!bytes || count <= 0 || !m_next) return this;
  const char* p = static_cast<const char*>(bytes);
  const char* const end = p + count;
  const char* run = p;
  while (p < end) {
    if (m_atLineStart && *p == '.') {
      m_next->WriteBytes(run, int(p - run));
      m_next->WriteBytes(".", 1);
      run = p;  // the line's own dot goes with the run
    }
    const void* lf = std::memchr(p, '\n', size_t(end - p));
    m_atLineStart = lf != nullptr;
    if (!lf) break;
    p = static_cast<const char*>(lf) + 1;
  }
  m_next->WriteBytes(run, int(end - run));
  return this;
}
