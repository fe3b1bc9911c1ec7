// Mail HTML on its way through the HTML5 parser and back. The parser reads
// UTF-8 and our text is Shift_JIS, so each Shift_JIS character travels as one
// private-use code point and comes back as the very same bytes.
//
// On the way in the markup is also measured: the parser takes time that grows
// with the square of the nesting depth, so from the first start tag that would
// nest deeper than a mail ever needs (or that carries a flood of attributes)
// the rest of the text is handed over as plain text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Shift_JIS mail HTML as the parser's UTF-8 input, appended to out.
void MakeParserInput(const char* html, size_t length, std::string& out);

// Decodes the UTF-8 sequence at p (before end) into cp; answers its length
// (at least 1; a broken sequence gives U+FFFD).
size_t DecodeUtf8(const char* p, const char* end, uint32_t* cp);

// The length of the Shift_JIS character at s[i]: 2 only for a lead byte
// followed by a real trail byte, so that a stray lead byte never takes a '"',
// '<' or '&' with it (the browser would give that byte back as markup).
size_t ShiftJisCharWidth(const char* s, size_t i, size_t n);

// Appends the Shift_JIS bytes a private-use point of MakeParserInput stands
// for; false (nothing appended) for any other point.
bool AppendOwnBytes(uint32_t cp, std::string& out);

// One code point of the parser's output in our page's Shift_JIS: private-use
// points become their bytes again, ASCII stays, anything else becomes a
// numeric character reference. Control characters other than TAB and LF are
// dropped. In an attribute value '&', '<', '>', '"', ':', '@' and LF are
// written as references, so that no later filter can find a link or a line
// inside a tag; in text '&', '<' and '>' are.
void AppendParserPoint(uint32_t cp, bool attribute, std::string& out);
