#include "web/page_text_escape.h"

#include <cstdio>
#include <cstring>

#include "platform/html_escape.h"
#include "platform/sjis.h"

namespace {

bool NeedsScriptEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || std::strchr("'\"\\%&<>", c) != nullptr;
}

}  // namespace

void AppendHtmlEscaped(const char* text, std::string& out) {
  AppendEscapedHtml(text, out, HtmlApostrophe::kEscape);
}

void AppendScriptEscaped(const char* text, std::string& out) {
  if (!text) return;
  size_t len = std::strlen(text);
  for (size_t i = 0; i < len;) {
    size_t n = sjis::CharLength(text, i, len);
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (n == 1 && NeedsScriptEscape(c)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out.append(text + i, n);
    }
    i += n;
  }
}
