#include "mail/mime/script_string.h"

#include <cstring>

#include "platform/cp932.h"
#include "platform/sjis.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

bool IsSafe(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // The zero test is needed because strchr also finds the terminating NUL.
  return c != 0 && strchr("@.-_+=?/,:;~!*$", c) != nullptr;
}

void AppendHexByte(unsigned char c, std::string& out) {
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

void AppendUnit(char16_t u, std::string& out) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 15];
}

}  // namespace

void AppendScriptString(const char* text, size_t length, std::string& out) {
  for (size_t i = 0; i < length;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (IsSafe(c)) {
        out += char(c);
      } else {
        AppendHexByte(c, out);
      }
      ++i;
      continue;
    }
    const size_t width = sjis::CharLength(text, i, length);
    for (char16_t u : cp932::ToUtf16(std::string(text + i, width))) AppendUnit(u, out);
    i += width;
  }
}
