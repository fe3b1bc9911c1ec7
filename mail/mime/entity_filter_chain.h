// The filters a part's body passes on its way out: its transfer decoder, the
// line buffer that cuts decoded text into lines again, its charset converter
// and, for text/enriched, the enriched-text filter. CMimeEntity's builders
// forward here. Each builder answers a new filter in front of next, or null
// when the part needs none, for the caller's chain to own.
#pragma once
#include <memory>

#include "mail/mime/output_filter.h"
#include "platform/charset_converter.h"
#include "platform/cstring.h"

class CMimeEntity;

// A CLineBufferFilter for a transfer-encoded part (base64, quoted-printable,
// x-uuencode, x-xxencode) that has a Content-Type field.
std::unique_ptr<COutputFilter> CreateEntityBufferFilter(CMimeEntity& entity, COutputFilter* next);
// The decoder of those four encodings; null without a Content-Type field.
std::unique_ptr<COutputFilter> CreateEntityDecodeFilter(CMimeEntity& entity, COutputFilter* next);
// A text/enriched or text/richtext part.
bool IsEnrichedText(CMimeEntity& entity);
// A text/html part: the only text the page may read as markup.
bool IsHtmlText(CMimeEntity& entity);
// CEnrichedTextFilter for text/enriched and text/richtext.
std::unique_ptr<COutputFilter> CreateEntityEnrichedFilter(CMimeEntity& entity, COutputFilter* next);
// Writes every body line through decoder, line buffer and converter (each only
// when the part needs it) into sink, and finishes them: the body reaches sink
// decoded, cut into lines and in Shift_JIS. Failures to write show in sink,
// which belongs to the caller. Characters code page 932 cannot hold stand as
// how says.
void WriteEntityThroughChain(CMimeEntity& entity, COutputFilter* sink, int charsetHint,
                             Unmappable how = Unmappable::kGeta);
// The quoted text of a reply or forward: each line as the prefix, the line and
// CR LF, HTML-escaped. A multipart entity gives its first inline text part, or
// with all its preamble and every inline text part.
void WriteEntityTextBody(CMimeEntity& entity, COutputFilter* sink, const CString& prefix,
                         int charsetHint, bool all);
