// Filters that end each text as a line: CR LF, an HTML line break, or a quoted
// line with its prefix. Bytes written to them are dropped.
#pragma once
#include "mail/mime/output_filter.h"

// The text, then "\r\n" as a second text.
class CCrLfFilter : public COutputFilter {
 public:
  explicit CCrLfFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
};

// The text, then "<BR>\r\n".
class CHtmlLineEndFilter : public COutputFilter {
 public:
  explicit CHtmlLineEndFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
};

// The prefix, the text and "\r\n" as three texts (the quoted lines of a reply).
class CQuoteLineFilter : public COutputFilter {
 public:
  CQuoteLineFilter(COutputFilter* next, const CString& prefix)
      : COutputFilter(next), m_prefix(prefix) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  CString m_prefix;
};
