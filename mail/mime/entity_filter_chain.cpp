#include "mail/mime/entity_filter_chain.h"

#include <memory>

#include "mail/mime/base64_decoder.h"
#include "mail/mime/enriched_text_filter.h"
#include "mail/mime/html_escape_filters.h"
#include "mail/mime/line_buffer_filter.h"
#include "mail/mime/line_end_filters.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/qp_decoder.h"
#include "mail/mime/uu_decoder.h"
#include "mail/mime/xx_decoder.h"

namespace {

enum Encoding { kOther, kBase64, kQuotedPrintable, kUuencode, kXxencode };

Encoding TransferEncoding(CMimeEntity& entity) {
  if (!entity.GetContentTypeField()) return kOther;
  CString value;
  entity.GetRawHeaderValue("Content-Transfer-Encoding", value);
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

COutputFilter* CreateEntityBufferFilter(CMimeEntity& entity, COutputFilter* next) {
  return TransferEncoding(entity) == kOther ? nullptr : new CLineBufferFilter(next);
}

COutputFilter* CreateEntityDecodeFilter(CMimeEntity& entity, COutputFilter* next) {
  switch (TransferEncoding(entity)) {
    case kBase64:
      return new CBase64DecodeFilter(next);
    case kQuotedPrintable:
      return new CQuotedPrintableDecodeFilter(next);
    case kUuencode:
      return new CUudecodeFilter(next);
    case kXxencode:
      return new CXxdecodeFilter(next);
    default:
      return nullptr;
  }
}

COutputFilter* CreateEntityEnrichedFilter(CMimeEntity& entity, COutputFilter* next) {
  if (!entity.GetContentTypeField() || !IsText(entity)) return nullptr;
  const CString& subtype = entity.GetContentSubtype();
  if (subtype.CompareNoCase("enriched") != 0 && subtype.CompareNoCase("richtext") != 0) {
    return nullptr;
  }
  return new CEnrichedTextFilter(next);
}

void WriteEntityThroughChain(CMimeEntity& entity, COutputFilter* sink, int charsetHint) {
  std::unique_ptr<COutputFilter> converter(entity.CreateCharsetFilter(sink, charsetHint));
  COutputFilter* target = converter ? converter.get() : sink;
  std::unique_ptr<COutputFilter> buffer(CreateEntityBufferFilter(entity, target));
  if (buffer) target = buffer.get();
  std::unique_ptr<COutputFilter> decoder(CreateEntityDecodeFilter(entity, target));
  if (decoder) target = decoder.get();
  const CLineList& lines = entity.GetBodyLines();
  for (size_t i = 0; i < lines.size(); ++i) target->WriteText(lines.GetText(i));
  // Each flushes into the next as it goes.
  decoder.reset();
  buffer.reset();
  converter.reset();
}

void WriteEntityTextBody(CMimeEntity& entity, COutputFilter* sink, const CString& prefix,
                         int charsetHint, bool all) {
  entity.FinishParse();
  CHtmlEscapeFilter escape(sink);
  CQuoteLineFilter quote(&escape, prefix);
  if (!entity.IsMultipart()) {
    if (IsInlineText(entity)) WriteEntityThroughChain(entity, &quote, charsetHint);
    return;
  }
  if (all && IsInlineText(entity)) WriteEntityThroughChain(entity, &quote, charsetHint);
  for (int i = 0; i < entity.GetPartCount(); ++i) {
    CMimeEntity& part = *entity.GetPart(i);
    if (!IsInlineText(part)) continue;
    WriteEntityThroughChain(part, &quote, charsetHint);
    if (!all) break;
  }
}
