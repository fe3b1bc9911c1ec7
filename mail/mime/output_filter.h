// COutputFilter: one link of a text pipeline. Each filter transforms what it is
// given and hands the result to the next one; the last one writes somewhere.
// One WriteText call carries one line without its line end: several filters add
// a line end after each call.
//
// The contract of a chain:
// - One COutputFilterChain owns the links as a whole; callers write to its
//   head and never delete a link themselves.
// - A link that holds anything back (a decoder's last group, buffered lines,
//   a held HTML fragment) hands it on in Finish, never in its destructor.
// - The owner ends the chain with COutputFilterChain::Finish, which finishes
//   each link from the head down, so what one link still holds flows through
//   the links behind it before they finish in turn.
// - Finish answers false when the link failed to write (a sink whose file or
//   stream went bad); the failure stays remembered, and the chain reports it.
// - Destructors only release.
#pragma once
#include "platform/cstring.h"

class COutputFilter {
 public:
  explicit COutputFilter(COutputFilter* next = nullptr) : m_next(next) {}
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

  // Hands on what this link still holds; false when it failed to write. Once,
  // after the last write. The base holds nothing and cannot fail.
  virtual bool Finish() { return true; }

 protected:
  COutputFilter* const m_next;  // not owned
};
