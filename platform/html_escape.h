// The one HTML escaping of text: & < > " (and ' where asked) become their
// character references. Bytes are handled one by one: none of the five is a
// trail byte of a double-byte character.
#pragma once
#include <string>

enum class HtmlApostrophe { kKeep, kEscape };

void AppendEscapedHtml(const char* text, std::string& out,
                       HtmlApostrophe apostrophe = HtmlApostrophe::kKeep);
