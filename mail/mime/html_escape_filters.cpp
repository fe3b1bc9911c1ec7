#include "mail/mime/html_escape_filters.h"

#include <cstring>

#include "platform/charset_converter.h"
#include "platform/html_escape.h"

void CHtmlEscapeFilter::Escape(const char* text, std::string& out) {
  AppendEscapedHtml(text, out);
}

namespace {

// Escapes text, turning each marked reference a charset converter left (the
// mark, hex digits, ';') into "&#x...;" after the escaping, which would
// otherwise have escaped its '&'.
void EscapeMarked(const char* text, std::string& out) {
  const size_t markLength = sizeof(kCharRefMark) - 1;
  std::string piece;
  while (const char* mark = strstr(text, kCharRefMark)) {
    piece.assign(text, mark);
    AppendEscapedHtml(piece.c_str(), out);
    const char* hex = mark + markLength;
    const size_t digits = strspn(hex, "0123456789ABCDEF");
    if (digits > 0 && digits <= 6 && hex[digits] == ';') {
      out += "&#x";
      out.append(hex, digits + 1);
      text = hex + digits + 1;
    } else {
      text = hex;  // a stray mark carries nothing
    }
  }
  AppendEscapedHtml(text, out);
}

}  // namespace

COutputFilter* CHtmlEscapeFilter::WriteText(const char* text) {
  if (!text) return COutputFilter::WriteText(text);
  const bool marked = strstr(text, kCharRefMark) != nullptr;
  if (!marked && !strpbrk(text, "&<>\"")) return COutputFilter::WriteText(text);
  m_scratch.clear();
  if (marked) {
    EscapeMarked(text, m_scratch);
  } else {
    Escape(text, m_scratch);
  }
  return COutputFilter::WriteText(m_scratch.c_str());
}

COutputFilter* CNbspFilter::WriteText(const char* text) {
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
