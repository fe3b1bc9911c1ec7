// The one reader of decimal numbers in text: every number that comes from a
// file, a setting, a form or a peer is read here, with its bounds stated.
#pragma once
#include <cstdint>

namespace decimal {

struct Rules {
  int64_t min = INT64_MIN;
  int64_t max = INT64_MAX;
  bool leadingBlanks = true;  // white space before the number is skipped
  bool sign = true;           // a '+' or '-' may come before the digits
  bool wholeText = false;     // nothing may follow the digits
  bool saturate = true;       // out of range gives the nearest bound, else fails
};

// Digits only, nothing before or after them, within [min, max] or refused:
// numbers from peers and file names.
Rules DigitsOnly(int64_t min, int64_t max);

// Reads the number at the start of text; false when it has no digits or
// breaks the rules. *end, when given, is set past the digits.
bool Parse(const char* text, const Rules& rules, int64_t* value, const char** end = nullptr);

// The C library's reading (atoi, atol, strtol in base 10): 0 without digits,
// the nearest bound when out of range.
int32_t ToInt32(const char* text);
int64_t ToInt64(const char* text);

}  // namespace decimal
