#include "web/page_text_escape.h"

#include <cstdio>
#include <cstring>

#include "platform/charset_converter.h"
#include "platform/html_escape.h"
#include "platform/sjis.h"

namespace {

bool NeedsScriptEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || std::strchr("'\"\\%&<>", c) != nullptr;
}

void AppendUtf16Escape(char32_t cp, std::string& out) {
  char escape[16];
  if (cp > 0xFFFF) {
    cp -= 0x10000;
    // A character beyond 0xFFFF becomes a UTF-16 surrogate pair: 0x1F600 less 0x10000 is 0xF600,
    // which gives 0xD83D and 0xDE00.
    std::snprintf(escape, sizeof escape, "\\u%04x\\u%04x", unsigned(0xD800 + (cp >> 10)),
                  unsigned(0xDC00 + (cp & 0x3FF)));
  } else {
    std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(cp));
  }
  out += escape;
}

}  // namespace

void AppendHtmlEscaped(const char* text, std::string& out) {
  AppendEscapedHtml(text, out, HtmlApostrophe::kEscape);
}

void AppendMarkedHtmlEscaped(const char* text, std::string& out) {
  AppendEscapedMarkedHtml(text, out, HtmlApostrophe::kEscape);
}

void AppendScriptEscaped(const char* text, std::string& out) {
  if (!text) return;
  size_t len = std::strlen(text);
  for (size_t i = 0; i < len;) {
    size_t n = sjis::CharLength(text, i, len);
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Only single-byte characters are escaped; for example, an apostrophe becomes \x27.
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

void AppendMarkedScriptEscaped(const char* text, std::string& out) {
  if (!text) return;
  const size_t markLength = sizeof(kCharRefMark) - 1;
  std::string piece;
  while (const char* mark = std::strstr(text, kCharRefMark)) {
    piece.assign(text, mark);
    AppendScriptEscaped(piece.c_str(), out);
    char32_t cp = 0;
    const size_t length = ParseMarkedCharRef(mark, cp);
    if (length > 0) AppendUtf16Escape(cp, out);
    // A mark that does not parse is dropped, and the scan goes on just past it.
    text = mark + (length > 0 ? length : markLength);
  }
  AppendScriptEscaped(text, out);
}
