// CEnrichedTextFilter: text/enriched and text/richtext lines as HTML. Only the
// formatting commands of its table become tags; every other '<' ... '>' and
// the text between them reach the page escaped, so a mail cannot slip markup
// of its own through the conversion (which first turns "&lt;" and "&gt;",
// escaped earlier in the chain, back into '<' and '>').
#pragma once
#include <string>

#include "mail/mime/output_filter.h"

class CEnrichedTextFilter : public COutputFilter {
 public:
  explicit CEnrichedTextFilter(COutputFilter* next) : COutputFilter(next) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  std::string m_line;
  std::string m_out;
};
