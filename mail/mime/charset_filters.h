// Filters that convert each text (one line) to Shift_JIS. Bytes written to them
// are dropped; characters pass unchanged.
#pragma once
#include <string>

#include "mail/mime/output_filter.h"
#include "platform/charset_converter.h"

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

// Any other charset iconv knows to Shift_JIS; characters code page 932 cannot
// hold stand as how says.
class CCharsetToSjisFilter : public COutputFilter {
 public:
  CCharsetToSjisFilter(COutputFilter* next, Unmappable how) : COutputFilter(next), m_how(how) {}
  // False when iconv does not know the charset.
  bool Open(const char* charset) { return m_converter.Open(charset); }
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  CCharsetConverter m_converter;
  Unmappable m_how;
  std::string m_scratch;
};
