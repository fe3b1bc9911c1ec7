// The end of a fuzz target's filter chain: takes what reaches the page and
// throws it away, so only the parsing and conversion before it are exercised.
#pragma once
#include "mail/mime/output_filter.h"

class CDiscardSink : public COutputFilter {
 public:
  COutputFilter* WriteText(const char*) override { return this; }
  COutputFilter* WriteChar(char) override { return this; }
  COutputFilter* WriteBytes(const void*, int) override { return this; }
};
