// Short texts: list splitting, case-blind search, link escaping. Scans step
// over double-byte characters.
#pragma once
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/types.h"

// Cuts the text at every separator; each piece (blanks trimmed when trim is
// set) that is not empty and not already in the list is appended.
void SplitToList(const char* text, CStringList& list, char separator, bool trim);
// The same, but a piece already in the list is appended again: for lists whose
// entries pair by position with another list's.
void SplitToListKeepingRepeats(const char* text, CStringList& list, char separator, bool trim);
// The same, but a separator between a double quote and the next one does not
// cut, nor does a quoted pair ('\' and a character) inside them end the
// quote; the quotes stay in the pieces.
void SplitQuotedToList(const char* text, CStringList& list, char separator, bool trim);
// Position of part in text with ASCII letters compared without regard to
// case (double-byte characters as they are), or -1.
int FindNoCase(const char* text, const char* part);
// A file location made fit for a link: "%" becomes "%25" first (so a name
// holding "%41" still names its own file), then "#" "%23", " " "%20" and
// "?" "%3F", none of which may end the path part of a URL.
void EscapeLinkUrl(CString& text);
// The text without CR and LF: a value from a request made fit for one line
// of a file or a log.
CString WithoutLineEnds(const char* text);
