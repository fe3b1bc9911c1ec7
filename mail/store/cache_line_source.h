// CCacheLineSource: the body lines of one part as they lie in a version-257
// cache file, read when first needed. The file stays open with the source, so
// a newer copy renamed over it changes nothing here.
#pragma once
#include <cstdint>
#include <memory>

#include "mail/mime/line_list.h"
#include "platform/file.h"

class CCacheLineSource : public CLineSource {
 public:
  // count strings of the file's form start at offset.
  CCacheLineSource(std::shared_ptr<CFile> file, int64_t offset, int32_t count, bool scrambled)
      : m_file(std::move(file)), m_offset(offset), m_count(count), m_scrambled(scrambled) {}
  bool ForEach(const Visitor& visit) const override;

 private:
  std::shared_ptr<CFile> m_file;
  int64_t m_offset;
  int32_t m_count;
  bool m_scrambled;
};
