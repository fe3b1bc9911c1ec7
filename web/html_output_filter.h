// CHtmlOutputFilter: the end of an output filter chain that writes message
// text into a page. Instead of a next filter it holds the page output.
#pragma once
#include "mail/mime/output_filter.h"
#include "web/page_output.h"

class CHtmlOutputFilter : public COutputFilter {
 public:
  explicit CHtmlOutputFilter(CPageOutput& output) : m_output(output) {}

  COutputFilter* WriteText(const char* text) override;
  // A NUL character writes nothing.
  COutputFilter* WriteChar(char c) override;
  // The bytes as one text, up to the first NUL among them.
  COutputFilter* WriteBytes(const void* bytes, int count) override;

 private:
  CPageOutput& m_output;
};
