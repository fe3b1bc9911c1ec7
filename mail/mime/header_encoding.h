// Header text on the wire: Japanese as ISO-2022-JP encoded words, lines folded
// to 72 columns and never longer than 998 octets. Texts are Shift_JIS with
// half-width katakana already widened.
#pragma once
#include "platform/cstring.h"

// Control bytes other than TAB become blanks: header text cannot carry a line
// end of its own.
void BlankControlBytes(CString& text);

// In place. Every word (text between blanks; blanks inside a quoted string
// do not part it) that holds Japanese text (a byte above 0x7F) is encoded
// whole, ASCII and all, since readers take an encoded word only where white
// space sets it apart (RFC 2047 5). Neighbouring such words become one
// encoded word "=?ISO-2022-JP?B?...?=" with the blanks between them:
// readers drop the blanks between adjacent encoded words.
void EncodeHeaderWords(CString& text);
// In place. The whole text as one encoded word, for a display name: its
// specials must not be seen by a reader, and readers of addresses take a
// blank between two encoded words as part of the name. Only a text too long
// for one line is split into several words. Control bytes are blanked and
// half-width katakana widened first.
void EncodeWholeText(CString& text);

// "name: value" folded into result, ending in CR LF. A fold is a line end put
// before a blank of the value (outside quoted strings), so unfolding gives
// the value back; a run of Japanese text too long for the room is written as
// several encoded words (75 characters at most each), and a fold between two
// of them comes with a blank, which readers drop there. Only a word longer
// than a line's 998 octets is cut. The encoded form encodes as
// EncodeHeaderWords does; the plain form writes the value as it is.
void FoldEncodedHeader(CString& result, const char* name, const CString& value);
void FoldPlainHeader(CString& result, const char* name, const CString& value);
