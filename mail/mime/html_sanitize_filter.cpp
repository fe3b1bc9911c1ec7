#include "mail/mime/html_sanitize_filter.h"

#include <cstring>

#include "mail/mime/html_sanitizer.h"

bool CHtmlSanitizeFilter::Finish() {
  Flush();
  return true;
}

COutputFilter* CHtmlSanitizeFilter::WriteText(const char* text) {
  if (!text) text = "";
  if (!holding_) {
    if (!strchr(text, '<')) return COutputFilter::WriteText(text);
    holding_ = true;
    held_.assign(text);
    return this;
  }
  held_ += '\n';
  held_ += text;
  return this;
}

void CHtmlSanitizeFilter::Flush() {
  if (!holding_) return;
  holding_ = false;
  std::string safe;
  SanitizeMailHtml(held_.data(), held_.size(), policy_, safe);
  held_.clear();
  size_t start = 0;
  for (;;) {
    const size_t end = safe.find('\n', start);
    if (end == std::string::npos) {
      COutputFilter::WriteText(safe.c_str() + start);
      return;
    }
    safe[end] = '\0';
    COutputFilter::WriteText(safe.c_str() + start);
    start = end + 1;
  }
}

COutputFilter* CAfterSanitizeFilter::WriteText(const char* text) {
  sanitizer_.Flush();
  return COutputFilter::WriteText(text);
}
