/*
 * Holds HTML lines until a flush, sanitises them in one pass and splits the result back into
 * lines; CAfterSanitizeFilter forces that flush before its own line goes on, so the order of lines
 * is kept.
 */
#include "mail/mime/html_sanitize_filter.h"

#include <cstring>

#include "mail/mime/html_sanitizer.h"

bool CHtmlSanitizeFilter::Finish() {
  Flush();
  return true;
}

COutputFilter* CHtmlSanitizeFilter::WriteText(const char* text) {
  if (!text) text = "";
  if (!m_holding) {
    if (!strchr(text, '<')) return COutputFilter::WriteText(text);
    m_holding = true;
    m_held.assign(text);
    return this;
  }
  // Held lines are joined by LF so that Flush can cut the sanitised result at the same kind of
  // break.
  m_held += '\n';
  m_held += text;
  return this;
}

void CHtmlSanitizeFilter::Flush() {
  if (!m_holding) return;
  m_holding = false;
  std::string safe;
  SanitizeMailHtml(m_held.data(), m_held.size(), m_policy, safe);
  m_held.clear();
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
  m_sanitizer.Flush();
  return COutputFilter::WriteText(text);
}
