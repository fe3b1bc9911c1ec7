/*
 * Two filters rewrite each text line for HTML and hand it on; each builds the new line in a
 * scratch string reused between calls, and lines needing no change pass through untouched.
 */
#include "mail/mime/html_escape_filters.h"

#include <cstring>

#include "platform/charset_converter.h"
#include "platform/html_escape.h"

void CHtmlEscapeFilter::Escape(const char* text, std::string& out) {
  AppendEscapedHtml(text, out);
}

COutputFilter* CHtmlEscapeFilter::WriteText(const char* text) {
  if (!text) return COutputFilter::WriteText(text);
  // Text holding kCharRefMark goes to AppendEscapedMarkedHtml instead of plain escaping.
  const bool marked = strstr(text, kCharRefMark) != nullptr;
  if (!marked && !strpbrk(text, "&<>\"")) return COutputFilter::WriteText(text);
  m_scratch.clear();
  if (marked) {
    AppendEscapedMarkedHtml(text, m_scratch);
  } else {
    Escape(text, m_scratch);
  }
  return COutputFilter::WriteText(m_scratch.c_str());
}

COutputFilter* CNbspFilter::WriteText(const char* text) {
  // A null line, or one without a blank, goes on as it is.
  if (!text || !strchr(text, ' ')) return COutputFilter::WriteText(text);
  m_scratch.clear();
  for (const char* p = text; *p; ++p) {
    if (*p == ' ')
      m_scratch += "&nbsp;";
    else
      m_scratch += *p;
  }
  return COutputFilter::WriteText(m_scratch.c_str());
}
