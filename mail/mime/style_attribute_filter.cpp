/*
 * Filters a style attribute by splitting it at ';' and splitting each declaration at its first
 * ':'. A declaration is kept only when IsKnownProperty accepts the lower-cased name and
 * IsHarmlessValue accepts the trimmed value. Kept declarations are rebuilt in one normal form.
 */
#include "mail/mime/style_attribute_filter.h"

#include <cstring>

#include "mail/mime/html_parser_input.h"
#include "platform/sjis.h"

namespace {

// A property is one of these or begins with one followed by '-'.
const char* const kProperties[] = {
    "color",          "background-color", "font",        "text",           "line-height",
    "letter-spacing", "word-spacing",     "white-space", "vertical-align", "margin",
    "padding",        "border",           "width",       "height",         "max-width",
    "min-width",      "max-height",       "min-height",  "list-style",     "float",
    "clear",          "direction",        "display",     "table-layout",   nullptr};

const char* const kFunctions[] = {"rgb", "rgba", "hsl", "hsla", nullptr};

std::string Trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(first, last - first);
}

std::string Lower(std::string text) {
  sjis::MakeLower(&text[0], text.size());
  return text;
}

bool IsKnownProperty(const std::string& name) {
  for (const char* const* p = kProperties; *p; ++p) {
    const size_t n = strlen(*p);
    // Matches a prefix only on whole words: "border-top" and "font" pass, while "borderx" and
    // "fonts" fail.
    if (name.compare(0, n, *p) != 0) continue;
    if (name.size() == n || name[n] == '-') return true;
  }
  return false;
}

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool CallsOnlyColours(const std::string& value) {
  for (size_t open = value.find('('); open != std::string::npos; open = value.find('(', open + 1)) {
    size_t start = open;
    while (start > 0 && IsNameByte(value[start - 1])) --start;
    const std::string name = value.substr(start, open - start);
    bool allowed = false;
    for (const char* const* f = kFunctions; *f; ++f) allowed = allowed || name == *f;
    if (!allowed) return false;
  }
  return true;
}

bool IsHarmlessValue(const std::string& value) {
  if (value.empty()) return false;
  // Stepping by character means a trail byte equal to '\' or '@' inside a double-byte character is
  // not refused.
  for (size_t i = 0; i < value.size(); i += ShiftJisCharWidth(value.data(), i, value.size())) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F || strchr("\\{}@<>&`;", c)) return false;
  }
  return value.find("/*") == std::string::npos && CallsOnlyColours(Lower(value));
}

}  // namespace

std::string FilterStyleAttribute(const std::string& style) {
  std::string kept;
  size_t start = 0;
  // The test is <= so that the text after the last ';' is a declaration too. An empty piece after
  // a final ';' has no colon and is skipped.
  while (start <= style.size()) {
    size_t end = style.find(';', start);
    if (end == std::string::npos) end = style.size();
    const std::string declaration = style.substr(start, end - start);
    const size_t colon = declaration.find(':');
    if (colon != std::string::npos) {
      const std::string name = Lower(Trim(declaration.substr(0, colon)));
      const std::string value = Trim(declaration.substr(colon + 1));
      if (IsKnownProperty(name) && IsHarmlessValue(value)) {
        if (!kept.empty()) kept += ' ';
        // For example, " Color : red ;position:fixed" becomes "color: red;".
        kept += name + ": " + value + ";";
      }
    }
    start = end + 1;
  }
  return kept;
}
