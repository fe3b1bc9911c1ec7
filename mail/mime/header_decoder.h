// RFC 2047 decoding of header values: ISO-2022-JP encoded words to Shift_JIS.
#pragma once
#include "platform/cstring.h"

// result becomes the Shift_JIS text of a raw header value: encoded words of the
// charset ISO-2022-JP decoded (B and Q), words of other charsets left as they
// stand, the whole then converted from ISO-2022-JP. CR, LF and NUL decoded out of
// a word become blanks, so a header can never break a line where it is written.
void DecodeMimeHeader(const CString& value, CString& result);

// Position of the first "=?ISO-2022-JP?" (any letter case) at or after start, or -1.
int FindEncodedWord(const char* text, int length, int start = 0);
