#include "platform/html_escape.h"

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
