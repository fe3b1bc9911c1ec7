// Status lines of the responses the dispatch layer sends.
#pragma once
#include <string>

#include "platform/types.h"

// The reason phrase of a status the layer knows, or null.
const char* GetReasonPhrase(DWORD status);

// "%d %s" for the status; a status without a known phrase goes out as
// "200 OK", and status is changed to match.
std::string MakeStatusLine(DWORD& status);
