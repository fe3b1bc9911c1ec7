// COutputFilter: one link of a text pipeline. Each filter transforms what it is
// given and hands the result to the next one; the last one writes somewhere.
// One WriteText call carries one line without its line end: several filters add
// a line end after each call. Deleting a filter never deletes its next filter;
// the code that builds a chain deletes it innermost first, which flushes it.
#pragma once
#include "platform/cstring.h"

class COutputFilter {
 public:
  explicit COutputFilter(COutputFilter* next = nullptr) : next_(next) {}
  virtual ~COutputFilter() = default;
  COutputFilter(const COutputFilter&) = delete;
  COutputFilter& operator=(const COutputFilter&) = delete;

  // The base passes each of these unchanged to the next filter (a filter
  // without one drops them).
  virtual COutputFilter* WriteText(const char* text);
  virtual COutputFilter* WriteChar(char c);
  virtual COutputFilter* WriteBytes(const void* bytes, int count);
  // The string's text through this filter's own WriteText.
  virtual COutputFilter* WriteString(const CString& text);

  COutputFilter* GetNext() const { return next_; }
  void SetNext(COutputFilter* next) { next_ = next; }

 protected:
  COutputFilter* next_;  // not owned
};
