// The one HTML escaping of text: & < > " (and ' where asked) become their
// character references. The text is scanned for them a block at a time and
// copied in runs between them: none of the five is a trail byte of a
// double-byte character.
#pragma once
#include <string>

enum class HtmlApostrophe { kKeep, kEscape };

void AppendEscapedHtml(const char* text, std::string& out,
                       HtmlApostrophe apostrophe = HtmlApostrophe::kKeep);

// The same for text a charset converter left marked references in (see
// kCharRefMark): each becomes "&#x...;" after the escaping, which would
// otherwise have escaped its '&'; a stray mark carries nothing and is dropped.
void AppendEscapedMarkedHtml(const char* text, std::string& out,
                             HtmlApostrophe apostrophe = HtmlApostrophe::kKeep);
