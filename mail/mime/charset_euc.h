// EUC-JP (and ISO-2022-JP escapes within it) to Shift_JIS (code page 932).
#pragma once
#include <cstddef>
#include <string>

#include "platform/cstring.h"

// Converts text in place. As JisToSjis, plus: EUC pairs become their Shift_JIS
// characters, SS2 kana become half-width kana, and JIS X 0212 characters (SS3)
// become their code page 932 character when it has one, else the geta mark.
void EucToSjis(std::string& text);
inline void EucToSjis(CString& text) {
  EucToSjis(text.str());
}

// The conversion of in[0..length) into out; false when the text must stay
// unconverted (a character left half at its end).
bool ConvertEucToSjis(const char* in, size_t length, std::string& out);
// The same into out, with room for length bytes; answers the converted length,
// -1 when the text must stay unconverted.
long ConvertEucToSjis(const char* in, size_t length, char* out);
// True when the text holds a byte EucToSjis acts on (ESC, SO or 8-bit).
bool NeedsEucConversion(const char* in, size_t length);
