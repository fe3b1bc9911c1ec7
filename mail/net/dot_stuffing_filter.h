// CDotStuffingFilter: makes a message text safe inside SMTP DATA. A line that
// begins with '.' gets a second one, so no line of the text can end the data
// early; the receiving server takes the extra dot off again.
#pragma once
#include "mail/mime/output_filter.h"

class CDotStuffingFilter : public COutputFilter {
 public:
  explicit CDotStuffingFilter(COutputFilter* next) : COutputFilter(next) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;

  // True when nothing has been written yet or the last byte was a line feed.
  bool AtLineStart() const { return m_atLineStart; }

 private:
  bool m_atLineStart = true;  // lines end in LF
};
