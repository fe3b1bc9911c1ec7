// Half-width katakana (code page 932 bytes 0xA1-0xDF) to full-width: they
// have no place in ISO-2022-JP, so outgoing text is widened before conversion.
#pragma once
#include <cstddef>

#include "platform/cstring.h"

// True when a single-byte character of the text (not a trail byte) is
// half-width katakana.
bool HasHalfWidthKana(const char* text, size_t length);

// In place. A letter followed by the voiced or semi-voiced mark becomes one
// voiced or semi-voiced letter where such a letter exists; every other
// half-width byte becomes its full-width counterpart. Double-byte characters
// and other bytes stay.
void ToFullWidthKana(CString& text);
