#include "platform/sjis.h"

#include <cstring>

namespace sjis {

bool IsCharBoundary(const char* s, size_t len, size_t i) {
  size_t p = 0;
  while (p < i && p < len) p += CharLength(s, p, len);
  return p == i;
}

namespace {

// Whether the byte at i, which is followed by another, starts a character.
// The byte before a run of lead-range bytes ends a character whatever it is,
// so the run pairs up from its start: i starts one when the run before it
// is even.
bool StartsCharacter(const char* s, size_t i) {
  size_t run = 0;
  while (run < i && IsLeadByte(static_cast<unsigned char>(s[i - run - 1]))) ++run;
  return run % 2 == 0;
}

size_t FindCharStepping(const char* s, size_t len, char c, size_t start) {
  for (size_t i = 0; i < len; i += CharLength(s, i, len)) {
    if (i >= start && s[i] == c) return i;
  }
  return npos;
}

}  // namespace

// A byte outside the lead range is found by memchr and then checked: each
// check reads back over lead-range bytes only, which are never the byte
// sought, so the search stays linear.
size_t FindChar(const char* s, size_t len, char c, size_t start) {
  if (IsLeadByte(static_cast<unsigned char>(c))) return FindCharStepping(s, len, c, start);
  for (size_t i = start; i < len;) {
    const void* hit = std::memchr(s + i, c, len - i);
    if (!hit) return npos;
    i = size_t(static_cast<const char*>(hit) - s);
    if (StartsCharacter(s, i)) return i;
    ++i;
  }
  return npos;
}

size_t ReverseFindChar(const char* s, size_t len, char c) {
  size_t found = npos;
  for (size_t i = 0; i < len; i += CharLength(s, i, len)) {
    if (s[i] == c) found = i;
  }
  return found;
}

size_t FindText(const char* s, size_t len, const char* sub, size_t sublen, size_t start) {
  if (sublen == 0) return start <= len ? start : npos;
  for (size_t i = 0; i + sublen <= len; i += CharLength(s, i, len)) {
    if (i >= start && std::memcmp(s + i, sub, sublen) == 0) return i;
  }
  return npos;
}

void MakeUpper(char* s, size_t len) {
  for (size_t i = 0; i < len;) {
    size_t n = CharLength(s, i, len);
    if (n == 1) s[i] = ToUpperAscii(s[i]);
    i += n;
  }
}

void MakeLower(char* s, size_t len) {
  for (size_t i = 0; i < len;) {
    size_t n = CharLength(s, i, len);
    if (n == 1) s[i] = ToLowerAscii(s[i]);
    i += n;
  }
}

int CompareNoCase(const char* a, size_t alen, const char* b, size_t blen) {
  size_t n = alen < blen ? alen : blen;
  bool trail = false;  // equal prefixes share their character boundaries
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(trail ? a[i] : ToLowerAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(trail ? b[i] : ToLowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
    trail = !trail && IsLeadByte(x);
  }
  if (alen == blen) return 0;
  return alen < blen ? -1 : 1;
}

}  // namespace sjis
