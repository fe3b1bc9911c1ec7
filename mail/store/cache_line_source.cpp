/*
 * Reads deferred body lines on demand: it seeks the shared file to their first string, then passes
 * each of m_count strings to the visitor, and returns false at the first one it cannot read.
 */
#include "mail/store/cache_line_source.h"

#include <string>

#include "mail/store/cache_reader.h"

bool CCacheLineSource::ForEach(const Visitor& visit) const {
  if (m_file->Seek(m_offset, CFile::kBegin) != m_offset) return false;
  auto input = std::make_unique<CCacheInput>(*m_file, m_offset);  // its buffer is large
  CCacheReaderV257 reader(*input, m_scrambled);
  std::string line;
  for (int32_t i = 0; i < m_count; ++i) {
    if (!reader.ReadString(line)) return false;
    visit(line.c_str(), line.size());
  }
  return true;
}
