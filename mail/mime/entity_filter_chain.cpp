/*
 * Picks the decoding and formatting filters for a MIME entity by its headers and runs its body
 * lines through them. WriteEntityThroughChain stacks, from the sink outward, the charset filter, a
 * line buffer and a transfer decoder, so a body line is decoded first, then buffered, then
 * converted to the charset. WriteEntityTextBody puts quoting and HTML escaping in front of the
 * caller's sink and sends the inline text through it.
 */
#include "mail/mime/entity_filter_chain.h"

#include "mail/mime/base64_decoder.h"
#include "mail/mime/enriched_text_filter.h"
#include "mail/mime/html_escape_filters.h"
#include "mail/mime/line_buffer_filter.h"
#include "mail/mime/line_end_filters.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/qp_decoder.h"
#include "mail/mime/uu_decoder.h"
#include "mail/mime/xx_decoder.h"

namespace {

enum Encoding { kOther, kBase64, kQuotedPrintable, kUuencode, kXxencode };

Encoding TransferEncoding(CMimeEntity& entity) {
  // An entity with no Content-Type field is treated as unencoded, whatever its
  // Content-Transfer-Encoding says.
  if (!entity.GetContentTypeField()) return kOther;
  CString value;
  entity.GetRawHeaderValue("Content-Transfer-Encoding", value);
  // Trimmed and compared without regard to case, so " BASE64 " counts as base64; 7bit, 8bit and
  // binary all fall to kOther.
  value.Trim();
  if (value.CompareNoCase("base64") == 0) return kBase64;
  if (value.CompareNoCase("quoted-printable") == 0) return kQuotedPrintable;
  if (value.CompareNoCase("x-uuencode") == 0) return kUuencode;
  if (value.CompareNoCase("x-xxencode") == 0) return kXxencode;
  return kOther;
}

bool IsText(CMimeEntity& entity) {
  return entity.GetContentType().CompareNoCase("text") == 0;
}

bool IsInlineText(CMimeEntity& entity) {
  return entity.GetAttachmentFileName().IsEmpty() &&
         (!entity.GetContentTypeField() || IsText(entity));
}

}  // namespace

std::unique_ptr<COutputFilter> CreateEntityBufferFilter(CMimeEntity& entity, COutputFilter* next) {
  // A line buffer is made for exactly the encodings that get a decoder, so it only ever sits
  // behind one.
  if (TransferEncoding(entity) == kOther) return nullptr;
  return std::make_unique<CLineBufferFilter>(next);
}

std::unique_ptr<COutputFilter> CreateEntityDecodeFilter(CMimeEntity& entity, COutputFilter* next) {
  switch (TransferEncoding(entity)) {
    case kBase64:
      return std::make_unique<CBase64DecodeFilter>(next);
    case kQuotedPrintable:
      return std::make_unique<CQuotedPrintableDecodeFilter>(next);
    case kUuencode:
      return std::make_unique<CUudecodeFilter>(next);
    case kXxencode:
      return std::make_unique<CXxdecodeFilter>(next);
    default:
      return nullptr;
  }
}

bool IsEnrichedText(CMimeEntity& entity) {
  if (!entity.GetContentTypeField() || !IsText(entity)) return false;
  const CString& subtype = entity.GetContentSubtype();
  return subtype.CompareNoCase("enriched") == 0 || subtype.CompareNoCase("richtext") == 0;
}

bool IsHtmlText(CMimeEntity& entity) {
  return entity.GetContentTypeField() && IsText(entity) &&
         entity.GetContentSubtype().CompareNoCase("html") == 0;
}

std::unique_ptr<COutputFilter> CreateEntityEnrichedFilter(CMimeEntity& entity,
                                                          COutputFilter* next) {
  if (!IsEnrichedText(entity)) return nullptr;
  return std::make_unique<CEnrichedTextFilter>(next);
}

void WriteEntityThroughChain(CMimeEntity& entity, COutputFilter* sink, int charsetHint,
                             Unmappable how) {
  COutputFilterChain chain(sink);
  // Pushed innermost first, so the last filter pushed becomes the head that receives the raw
  // lines.
  chain.Push(entity.CreateCharsetFilter(chain.Head(), charsetHint, how));
  chain.Push(CreateEntityBufferFilter(entity, chain.Head()));
  chain.Push(CreateEntityDecodeFilter(entity, chain.Head()));
  const CLineList& lines = entity.GetBodyLines();
  for (size_t i = 0; i < lines.size(); ++i) chain.Head()->WriteText(lines.GetText(i));
  chain.Finish();  // sink belongs to the caller, who sees its failures
}

void WriteEntityTextBody(CMimeEntity& entity, COutputFilter* sink, const CString& prefix,
                         int charsetHint, bool all) {
  entity.FinishParse();
  COutputFilterChain chain(sink);
  chain.Add<CHtmlEscapeFilter>(sink);
  // Lines reach the quote filter first and the HTML escape after it, so the prefix is escaped too.
  COutputFilter* quote = &chain.Add<CQuoteLineFilter>(chain.Head(), prefix);
  if (!entity.IsMultipart()) {
    if (IsInlineText(entity)) WriteEntityThroughChain(entity, quote, charsetHint);
  } else {
    // With all set, a multipart entity's own inline text comes before every inline part; without
    // it, only the first inline text part is written.
    if (all && IsInlineText(entity)) WriteEntityThroughChain(entity, quote, charsetHint);
    for (int i = 0; i < entity.GetPartCount(); ++i) {
      CMimeEntity& part = *entity.GetPart(i);
      if (!IsInlineText(part)) continue;
      WriteEntityThroughChain(part, quote, charsetHint);
      if (!all) break;
    }
  }
  chain.Finish();  // the form's sink belongs to the caller, who sees its failures
}
