// The argument of a tag written "<!--%Name-->argument<!--%-->": its tag text
// is "Name-->argument<!--".
#pragma once
#include "platform/cstring.h"

// The text after the first '>' (and one '/' right after it) up to the first
// '<'; empty when either is missing or the '<' comes first.
CString ExtractTagArgument(const char* tag);
