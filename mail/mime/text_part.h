// The text part of an outgoing message: ISO-2022-JP (or US-ASCII) lines.
#pragma once
#include "mail/mime/output_filter.h"
#include "platform/cstring.h"

// Writes the part's Content-Type line, an empty line and the body's lines
// (split at CR LF, CR or LF; empty lines at the end dropped), each ended by
// CR LF. Lines holding Japanese text are converted, half-width katakana
// widened; a line longer than 998 octets is cut at a character boundary, its
// escape state closed before the cut and opened again after it.
void WriteTextBody(const CString& body, COutputFilter* out);
