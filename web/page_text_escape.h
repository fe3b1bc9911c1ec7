// How texts from outside (the request, the user's files, a message) are made
// safe before they reach a page.
#pragma once
#include <string>

// & < > " ' become &amp; &lt; &gt; &quot; &#39;: templates put such texts
// into attributes in double or single quotes as well as into the page.
void AppendHtmlEscaped(const char* text, std::string& out);
// The same for a message text decoded with marked references (see
// kCharRefMark): each becomes "&#x...;", the only references that reach the
// page unescaped.
void AppendMarkedHtmlEscaped(const char* text, std::string& out);

// For a text inside a JavaScript string that itself stands in an attribute
// (href="JavaScript:f('...')"): quotes, backslash, '%', '&', '<', '>' and
// control bytes become \xHH escapes, so that neither the attribute's entity
// decoding nor the URL's percent decoding can end the string. Double-byte
// characters pass whole (a trail byte 0x5C is no backslash). The result still
// goes through AppendHtmlEscaped.
void AppendScriptEscaped(const char* text, std::string& out);
// The same for a message text decoded with marked references: each becomes a
// \uXXXX escape (two for a character beyond 0xFFFF), which neither ends the
// string nor means anything to the attribute or the URL.
void AppendMarkedScriptEscaped(const char* text, std::string& out);
