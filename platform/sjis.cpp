#include "platform/sjis.h"

#include <cstring>

namespace sjis {

bool IsCharBoundary(const char* s, size_t len, size_t i) {
  size_t p = 0;
  while (p < i && p < len) p += CharLength(s, p, len);
  return p == i;
}

size_t FindChar(const char* s, size_t len, char c, size_t start) {
  for (size_t i = 0; i < len; i += CharLength(s, i, len)) {
    if (i >= start && s[i] == c) return i;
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
