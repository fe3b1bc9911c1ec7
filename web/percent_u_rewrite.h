// The "%u" escapes of GET queries (%u and four hexadecimal digits: one UTF-16
// unit) rewritten into Shift_JIS bytes before the dispatch layer decodes the
// query. QNPOST, QNPULL and QNSHARE do this; QNENTRY does not.
#pragma once
#include <string>

// The query with every complete "%uXXXX" replaced by the unit's code page 932
// bytes. A unit whose bytes would be read as syntax ('%', '&', '=', '+', '?')
// is written as its "%XX" escape, so it reaches the handler as that character;
// a unit the code page lacks (or a lone surrogate) becomes '?' the same way;
// unit 0 becomes "%00", which the binding refuses. Other '%' texts are left
// for the decoder.
std::string RewritePercentU(const char* query);
