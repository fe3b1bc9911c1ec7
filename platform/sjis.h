// Shift_JIS (code page 932) character helpers. Every scan for a separator or a
// letter steps over trail bytes: 0x5C is the trail byte of some kanji.
#pragma once
#include <cstddef>

namespace sjis {

// A byte that starts a double-byte character.
inline bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Length in bytes of the character at s[i] (1 or 2; 1 for a lead byte at the end).
inline size_t CharLength(const char* s, size_t i, size_t len) {
  return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < len) ? 2 : 1;
}

// True when position i of s (length len) starts a character, not a trail byte.
bool IsCharBoundary(const char* s, size_t len, size_t i);

// Position of the first single-byte character c at or after start, or npos.
size_t FindChar(const char* s, size_t len, char c, size_t start = 0);
// Position of the last single-byte character c, or npos.
size_t ReverseFindChar(const char* s, size_t len, char c);
// Position of the first occurrence of sub starting at a character boundary.
size_t FindText(const char* s, size_t len, const char* sub, size_t sublen, size_t start = 0);

inline char ToUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
inline char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Case folding of ASCII letters only; trail bytes are left as they are.
void MakeUpper(char* s, size_t len);
void MakeLower(char* s, size_t len);

// ASCII-case-insensitive comparison (<0, 0, >0), byte order otherwise.
int CompareNoCase(const char* a, size_t alen, const char* b, size_t blen);

constexpr size_t npos = static_cast<size_t>(-1);

}  // namespace sjis
