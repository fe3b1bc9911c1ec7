// Address texts of the compose page: recipient lists as the form shows
// them, and the mailto-style text a new-mail page is given, an address list
// optionally followed by '?' or '&' and parameters ("a@x?cc=b@y&subject=Hi").
// Parameter values are taken as they stand, without URL decoding.
#pragma once
#include "platform/cstring.h"

// Splits the list at ',' outside double quotes into trimmed items, drops
// empty items and repeats, keeps each item's address part and joins them
// with ", ".
void NormalizeAddressList(CString& text);
// The text before its first '?' or '&' goes to addresses (the whole text
// when it holds neither), the text after it to parameters; true when it
// holds one.
bool SplitAddressText(const char* text, CString& addresses, CString& parameters);
// parameters: the text after the first '?' or '&'. The first of its tokens
// (cut at '?' and '&') that begins with name, ignoring ASCII case over
// nameLength bytes, gives value the rest of that token. false, value
// unchanged, when none does.
bool GetMailtoParameter(const char* parameters, CString& value, const char* name, int nameLength);
// The value of the named parameter ("cc=") of an address text; empty when
// the text has no parameters or not that one.
CString GetAddressParameter(const char* text, const char* name);
