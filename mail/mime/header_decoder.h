// RFC 2047 decoding of header values to Shift_JIS.
#pragma once
#include "platform/charset_converter.h"
#include "platform/cstring.h"

// result becomes the Shift_JIS text of a raw header value: encoded words (B and
// Q) of ISO-2022-JP decoded, those of any other charset iconv knows converted
// (what code page 932 cannot hold becomes the geta mark), words of unknown
// charsets left as they stand, the whole then converted from ISO-2022-JP. CR,
// LF and NUL decoded out of a word become blanks, so a header can never break a
// line where it is written.
//
// With Unmappable::kMarkedCharRef those characters become marked references
// (see kCharRefMark) instead, and a DEL byte from anywhere else a blank, so
// that every mark in result is one the converter left. Such a result is for a
// page's HTML escape alone; any other how is read as kGeta.
void DecodeMimeHeader(const CString& value, CString& result, Unmappable how = Unmappable::kGeta);

// Position of the first "=?ISO-2022-JP?" (any letter case) at or after start, or -1.
int FindEncodedWord(const char* text, int length, int start = 0);
