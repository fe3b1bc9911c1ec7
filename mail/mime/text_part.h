// The text part of an outgoing message: ISO-2022-JP (or US-ASCII) lines.
#pragma once
#include "mail/mime/output_filter.h"
#include "platform/cstring.h"

// Writes the part's Content-Type line, an empty line and the body's lines
// (split at CR LF, CR or LF; empty lines at the end dropped), each ended by
// CR LF. Lines holding Japanese text are converted, half-width katakana
// widened. Every line stays as written: when one is longer than 998 octets,
// the part goes out in quoted-printable, whose soft line breaks never part an
// escape sequence or a character.
void WriteTextBody(const CString& body, COutputFilter* out);
