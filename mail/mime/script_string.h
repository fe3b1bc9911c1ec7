// Text put into a single-quoted script string inside an HTML attribute (the
// JavaScript: links of the message page). Only letters, digits and a few marks
// stay as they are; every other character becomes a \x or \u escape, so that
// neither the string, the link's percent-decoding nor the attribute can be left.
#pragma once
#include <cstddef>
#include <string>

// Appends the escaped form of the Shift_JIS text; a double-byte character is
// written as the \u escape of its Unicode value, so the script sees the same
// character the page would show.
void AppendScriptString(const char* text, size_t length, std::string& out);
