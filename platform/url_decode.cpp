/*
 * Decodes percent-escaped request text. UrlDecode walks the text once, copying plain characters,
 * turning '+' into a blank and a '%' escape into one byte. PercentUnitAt reads a "%uXXXX" escape
 * into its 16-bit value. Both use HexDigitValue for each digit.
 */
#include "platform/url_decode.h"

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string UrlDecode(const char* text, size_t length) {
  std::string out;
  out.reserve(length);
  size_t i = 0;
  while (i < length) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
      ++i;
    } else if (c != '%') {
      out += c;
      ++i;
    } else if (i + 1 >= length) {
      out += '?';
      break;
    } else {
      int high = HexDigitValue(text[i + 1]);
      // The second digit is read only when the first is a digit and lies inside the text. For "%4"
      // at the end, low is -1, '?' is written, and i += 3 steps past length to end the loop.
      int low = (high >= 0 && i + 2 < length) ? HexDigitValue(text[i + 2]) : -1;
      if (high >= 0 && low >= 0) {
        // For "%4A", high 4 and low 10 give 0x4A.
        out += static_cast<char>(high << 4 | low);
      } else {
        out += '?';
      }
      // '%' plus the characters examined: one when it was no digit, else two.
      i += (high >= 0) ? 3 : 2;
    }
  }
  return out;
}

long PercentUnitAt(const char* text) {
  if (text[0] != '%' || (text[1] != 'u' && text[1] != 'U')) return -1;
  long unit = 0;
  for (int i = 2; i < 6; ++i) {
    const int digit = HexDigitValue(text[i]);  // stops at the NUL
    if (digit < 0) return -1;
    // Four digits build at most 0xFFFF.
    unit = unit << 4 | digit;
  }
  return unit;
}
