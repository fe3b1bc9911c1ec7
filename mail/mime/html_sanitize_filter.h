// CHtmlSanitizeFilter: the place in a rendering chain where mail HTML is made
// safe (SanitizeMailHtml). Lines pass straight on while no '<' has come, since
// text without one holds no markup; from the first '<' on the lines are held
// and, when the filter is flushed or finished, sanitised as one fragment and
// handed on cut into lines again.
#pragma once
#include <string>

#include "mail/mime/html_link_policy.h"
#include "mail/mime/output_filter.h"

class CHtmlSanitizeFilter : public COutputFilter {
 public:
  CHtmlSanitizeFilter(COutputFilter* next, CHtmlLinkPolicy& policy)
      : COutputFilter(next), m_policy(policy) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
  bool Finish() override;

  // Sanitises and hands on what is held; later lines begin a new fragment.
  void Flush();

 private:
  CHtmlLinkPolicy& m_policy;
  bool m_holding = false;
  std::string m_held;
};

// Hands its texts to next after the sanitiser has handed on what it holds, so
// that a line written past the sanitiser (the link of an inline file) keeps
// its place among the lines around it.
class CAfterSanitizeFilter : public COutputFilter {
 public:
  CAfterSanitizeFilter(COutputFilter* next, CHtmlSanitizeFilter& sanitizer)
      : COutputFilter(next), m_sanitizer(sanitizer) {}

  COutputFilter* WriteText(const char* text) override;

 private:
  CHtmlSanitizeFilter& m_sanitizer;
};
