// Filters that make text safe or visible as HTML. Bytes written to them are dropped.
#pragma once
#include <string>

#include "mail/mime/output_filter.h"

// & < > " become &amp; &lt; &gt; &quot;.
class CHtmlEscapeFilter : public COutputFilter {
 public:
  explicit CHtmlEscapeFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

  // The escaped form of text appended to out (also used for names put into links).
  static void Escape(const char* text, std::string& out);

 private:
  std::string m_scratch;
};

// Every blank becomes "&nbsp;" so that runs of blanks survive in HTML.
class CNbspFilter : public COutputFilter {
 public:
  explicit CNbspFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  std::string m_scratch;
};
