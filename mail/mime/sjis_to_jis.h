// Shift_JIS (code page 932) to ISO-2022-JP, the charset of outgoing text.
#pragma once
#include "platform/cstring.h"

// In place. Double-byte characters go between ESC "$B" and ESC "(B"; the text
// always ends in ASCII. A pair the JIS X 0208 arithmetic cannot place (a bad
// trail byte, the user-defined and extension rows), and any other byte above
// 0x7F, becomes the geta mark, so nothing 8-bit leaves (half-width katakana
// must be widened first). A lead byte at the very end is dropped.
void SjisToJis(CString& text);
// True when the text holds a byte above 0x7F, so that it cannot leave as it is.
bool HasNonAsciiByte(const CString& text);
