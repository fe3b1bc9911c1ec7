// URL decoding of text parameters.
#pragma once
#include <string>

// Decodes a request value: '+' is a blank, '%' and two hexadecimal digits are
// that byte. A '%' without two hexadecimal digits becomes '?' and swallows the
// characters that were looked at (one, or two when the first is a digit); a
// '%' at the end becomes '?'. Nothing past the end of the text is read.
std::string UrlDecode(const char* text, size_t length);

// The value of one hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

// The UTF-16 unit of a "%uXXXX" escape at text (which starts at the '%';
// 'u' in either case, four hexadecimal digits), or -1. Nothing past the end
// of the text is read.
long PercentUnitAt(const char* text);
