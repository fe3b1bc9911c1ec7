#include "platform/html_escape.h"

#include <cstdio>
#include <cstring>

#include "platform/charset_converter.h"

void AppendEscapedHtml(const char* text, std::string& out, HtmlApostrophe apostrophe) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        if (apostrophe == HtmlApostrophe::kEscape) {
          out += "&#39;";
          break;
        }
        out += *p;
        break;
      default:
        out += *p;
    }
  }
}

void AppendEscapedMarkedHtml(const char* text, std::string& out, HtmlApostrophe apostrophe) {
  if (!text) return;
  const size_t markLength = sizeof(kCharRefMark) - 1;
  std::string piece;
  while (const char* mark = strstr(text, kCharRefMark)) {
    piece.assign(text, mark);
    AppendEscapedHtml(piece.c_str(), out, apostrophe);
    char32_t cp = 0;
    const size_t length = ParseMarkedCharRef(mark, cp);
    if (length > 0) {
      char reference[16];
      snprintf(reference, sizeof(reference), "&#x%X;", unsigned(cp));
      out += reference;
      text = mark + length;
    } else {
      text = mark + markLength;
    }
  }
  AppendEscapedHtml(text, out, apostrophe);
}
