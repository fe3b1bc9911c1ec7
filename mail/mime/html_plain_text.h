// Mail HTML reduced to the text a reader sees, for quoting it in a reply or
// a forward: no tags, no style sheets, no scripts; blocks and line breaks
// become line ends, other white space one blank, character references their
// characters.
#pragma once
#include <string>

#include "platform/cstring.h"

// Shift_JIS HTML in, Shift_JIS text out, lines ended by CR LF. A character
// code page 932 cannot hold becomes '?'.
CString HtmlPlainText(const std::string& html);
