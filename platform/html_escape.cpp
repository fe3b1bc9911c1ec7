#include "platform/html_escape.h"

#include <cstring>

#include "platform/charset_converter.h"

namespace {

// The bytes a scan stops at: the characters escaped, and for a marked text
// the first byte of kCharRefMark. strcspn finds them a block at a time.
const char kEscapedWithApostrophe[] = "&<>\"'";
const char kEscaped[] = "&<>\"";
const char kMarkedWithApostrophe[] = "&<>\"'\x7F";
const char kMarked[] = "&<>\"\x7F";
static_assert(kCharRefMark[0] == '\x7F', "the marked scans stop at the mark's first byte");

// c's reference, or c itself where it stands as it is.
void AppendEscapedByte(char c, std::string& out, HtmlApostrophe apostrophe) {
  switch (c) {
    case '&':
      out.append("&amp;", 5);
      break;
    case '<':
      out.append("&lt;", 4);
      break;
    case '>':
      out.append("&gt;", 4);
      break;
    case '"':
      out.append("&quot;", 6);
      break;
    case '\'':
      if (apostrophe == HtmlApostrophe::kEscape) {
        out.append("&#39;", 5);
        break;
      }
      out += c;
      break;
    default:
      out += c;
  }
}

// "&#x" uppercase hex digits without leading zeros ";".
void AppendHexReference(char32_t cp, std::string& out) {
  char digits[8];
  char* p = digits + sizeof digits;
  do {
    *--p = "0123456789ABCDEF"[cp & 0xF];
    cp >>= 4;
  } while (cp != 0);
  out.append("&#x", 3);
  out.append(p, size_t(digits + sizeof digits - p));
  out += ';';
}

// Copies text up to the next byte of stops; false at the text's end.
bool CopyRun(const char*& text, const char* stops, std::string& out) {
  const size_t run = std::strcspn(text, stops);
  out.append(text, run);
  text += run;
  return *text != '\0';
}

}  // namespace

void AppendEscapedHtml(const char* text, std::string& out, HtmlApostrophe apostrophe) {
  if (!text) return;
  const char* stops = apostrophe == HtmlApostrophe::kEscape ? kEscapedWithApostrophe : kEscaped;
  while (CopyRun(text, stops, out)) AppendEscapedByte(*text++, out, apostrophe);
}

void AppendEscapedMarkedHtml(const char* text, std::string& out, HtmlApostrophe apostrophe) {
  if (!text) return;
  const char* stops = apostrophe == HtmlApostrophe::kEscape ? kMarkedWithApostrophe : kMarked;
  const size_t markLength = sizeof(kCharRefMark) - 1;
  while (CopyRun(text, stops, out)) {
    if (std::strncmp(text, kCharRefMark, markLength) != 0) {
      AppendEscapedByte(*text++, out, apostrophe);
      continue;
    }
    char32_t cp = 0;
    const size_t length = ParseMarkedCharRef(text, cp);
    if (length > 0) AppendHexReference(cp, out);
    text += length > 0 ? length : markLength;
  }
}
