// Code page 932 <-> Unicode. Decoding uses the C library's CP932 table;
// encoding accepts the characters that round-trip through that table and the
// seven that phones type for JIS X 0208 characters (U+301C WAVE DASH and its
// kin), and everything else becomes '?' (no best-fit: U+00A5 never becomes
// '\').
#pragma once
#include <cstdint>
#include <string>

namespace cp932 {

// CP932 bytes to UTF-16; an undecodable byte becomes U+FFFD.
std::u16string ToUtf16(const std::string& bytes);
// UTF-16 to CP932; unmappable units and lone surrogates become '?'.
std::string FromUtf16(const std::u16string& text);
// Appends the CP932 bytes of code point cp; false (nothing appended) when it has
// none, or for NUL, which no text line can carry.
bool AppendCodePoint(std::string& out, char32_t cp);
// The encoding table: a UTF-16 unit's CP932 bytes (one byte below 0x100), 0
// when it has none. For converters that look up every character.
const uint16_t* EncodeTable();
// One UTF-16 unit to its CP932 bytes ("" for unit 0, "?" when unmappable).
std::string FromUnit(char16_t unit);

// File names on disk are UTF-8.
std::string ToUtf8(const std::string& bytes);
// Whether every byte is below 0x80: such text is the same in both codes.
bool IsAscii(const char* text);
std::string FromUtf8(const std::string& utf8);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace cp932
