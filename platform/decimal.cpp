/*
 * Reads a decimal integer under a Rules set: optional blanks and sign, then digits, then a clamp
 * to [min, max] or a refusal. Digits build an unsigned magnitude held at or below kCap, so it
 * never overflows, and the signed value is formed in a 128-bit integer, so the bound checks are
 * exact. DigitsOnly, ToInt32 and ToInt64 are presets of Parse.
 */
#include "platform/decimal.h"

#include <cctype>

namespace {

// Magnitudes beyond this are all beyond any 64-bit bound.
constexpr uint64_t kCap = uint64_t(INT64_MAX) + 2;

// Wide enough for every magnitude read, with its sign.
__extension__ typedef __int128 Wide;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

namespace decimal {

bool Parse(const char* text, const Rules& rules, int64_t* value, const char** end) {
  const char* p = text ? text : "";
  if (rules.leadingBlanks) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  }
  bool negative = false;
  if (rules.sign && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // "", "-" and "x" all fail here, before *end or *value is touched.
  if (!IsDigit(*p)) return false;
  uint64_t n = 0;
  for (; IsDigit(*p); ++p) {
    // Past kCap/10 the product would pass kCap, so the magnitude jumps to kCap; otherwise n*10+9
    // still fits in 64 bits and the next line caps it.
    n = n > kCap / 10 ? kCap : n * 10 + uint64_t(*p - '0');
    if (n > kCap) n = kCap;
  }
  if (rules.wholeText && *p) return false;
  if (end) *end = p;
  const Wide exact = negative ? -Wide(n) : Wide(n);
  int64_t v = int64_t(exact < rules.min ? rules.min : exact > rules.max ? rules.max : exact);
  // With max 255, "300" clamps to 255; that differs from 300, so it fails unless saturate is set.
  if (v != exact && !rules.saturate) return false;
  *value = v;
  return true;
}

Rules DigitsOnly(int64_t min, int64_t max) {
  Rules rules;
  rules.min = min;
  rules.max = max;
  rules.leadingBlanks = false;
  rules.sign = false;
  rules.wholeText = true;
  rules.saturate = false;
  return rules;
}

int32_t ToInt32(const char* text) {
  Rules rules;
  rules.min = INT32_MIN;
  rules.max = INT32_MAX;
  int64_t value = 0;
  // A failed read gives 0, and the default saturate turns an out-of-range number into the nearest
  // int32 bound.
  return Parse(text, rules, &value) ? int32_t(value) : 0;
}

int64_t ToInt64(const char* text) {
  int64_t value = 0;
  return Parse(text, Rules(), &value) ? value : 0;
}

}  // namespace decimal
