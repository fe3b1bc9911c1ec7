// Header text on the wire: Japanese as ISO-2022-JP encoded words, lines folded
// to 72 columns with "\r\n\t" and never longer than 998 octets. Texts are
// Shift_JIS with half-width katakana already widened.
#pragma once
#include "platform/cstring.h"

// Control bytes other than TAB become blanks: header text cannot carry a line
// end of its own.
void BlankControlBytes(CString& text);

// In place. Each run of Japanese characters (any character with a byte above
// 0x7F) becomes one encoded word "=?ISO-2022-JP?B?...?=". Blanks between two
// such characters, or after the last one at the end of the text, stay inside
// the run: readers drop the blanks between adjacent encoded words.
void EncodeHeaderWords(CString& text);
// In place. The whole text as one encoded word, for a display name: its
// specials must not be seen by a reader, and readers of addresses take a
// blank between two encoded words as part of the name. Only a text too long
// for one line is split into several words. Control bytes are blanked and
// half-width katakana widened first.
void EncodeWholeText(CString& text);

// The number of bytes of the text that go on one line with columns of room,
// for the encoded form (measured after EncodeHeaderWords) and the plain form.
// A line is folded only where that changes no word: after blanks outside a
// quoted string, and between two Japanese characters. A piece always takes at
// least one character; a word too long for the room runs on up to the line's
// 998 octets (columns counts against 72) and is cut there only.
int PickEncodedPiece(const char* text, int columns);
int PickPlainPiece(const char* text, int columns);

// "name: value" folded into result, ending in CR LF.
void FoldEncodedHeader(CString& result, const char* name, const CString& value);
void FoldPlainHeader(CString& result, const char* name, const CString& value);
