// Settings that the user writes like printf formats (the reply and forward
// lead-in lines and subject prefixes). They are never handed to printf: the
// one placeholder a setting documents is filled here, and everything else,
// "%%" and any other directive included, is written as it stands.
#pragma once
#include <cstddef>

#include "platform/cstring.h"

// The format with its first "%<conversion>" replaced by value.
CString FillSettingFormat(const char* format, char conversion, const char* value);
// The format with its first count "%<conversion>" placeholders replaced by
// the values in order; values are never scanned for placeholders.
CString FillSettingFormats(const char* format, char conversion, const char* const* values,
                           size_t count);
// The same with a number for "%d".
CString FillSettingNumber(const char* format, long long number);
