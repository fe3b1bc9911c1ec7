// Quoted strings of header values (display names, file name parameters).
#pragma once
#include "platform/cstring.h"

// The text between double quotes, each '"' and '\' (outside double-byte
// characters) preceded by '\'.
CString QuoteString(const CString& text);
