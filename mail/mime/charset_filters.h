// Filters that convert each text (one line) to Shift_JIS. Bytes written to them
// are dropped; characters pass unchanged.
#pragma once
#include <string>

#include "mail/mime/output_filter.h"

// ISO-2022-JP to Shift_JIS (JisToSjis).
class CJisToSjisFilter : public COutputFilter {
 public:
  explicit CJisToSjisFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  std::string m_scratch;
};

// EUC-JP (and ISO-2022-JP) to Shift_JIS (EucToSjis).
class CEucToSjisFilter : public COutputFilter {
 public:
  explicit CEucToSjisFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  std::string m_scratch;
};
