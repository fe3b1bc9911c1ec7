// Guards that defuse tags in mail HTML by turning their '<' into "&lt;". Tags
// match in any letter case; the replacement is written in capitals
// ('<pre>' becomes '&lt;PRE>'). Bytes written to them are dropped.
#pragma once
#include <string>

#include "mail/mime/output_filter.h"

// "<PRE" and "</PRE".
class CPreTagFilter : public COutputFilter {
 public:
  explicit CPreTagFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  std::string m_scratch;
};

// "<SCRIPT", "</SCRIPT", "<OBJECT" and "</OBJECT".
class CScriptTagFilter : public COutputFilter {
 public:
  explicit CScriptTagFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  std::string m_scratch;
};
