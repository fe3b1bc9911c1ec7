// CMimeEntity's chain builders, HTML rendering and decoded files, which live
// in the filter chain (entity_filter_chain), the renderer
// (message_html_renderer) and the attachment file writer.
#include "mail/mime/attachment_file_writer.h"
#include "mail/mime/entity_filter_chain.h"
#include "mail/mime/message_html_renderer.h"
#include "mail/mime/mime_entity.h"

// Each builder passes this entity to the matching free function in entity_filter_chain, which
// picks the filter from the part's header. A null result means the part needs no filter of that
// kind.
std::unique_ptr<COutputFilter> CMimeEntity::CreateBufferFilter(COutputFilter* next) {
  return CreateEntityBufferFilter(*this, next);
}

std::unique_ptr<COutputFilter> CMimeEntity::CreateDecodeFilter(COutputFilter* next) {
  return CreateEntityDecodeFilter(*this, next);
}

std::unique_ptr<COutputFilter> CMimeEntity::CreateEnrichedFilter(COutputFilter* next) {
  return CreateEntityEnrichedFilter(*this, next);
}

// No chain is returned: the body is written through the chain straight into sink.
void CMimeEntity::CreateFilterChain(COutputFilter* sink, int charsetHint) {
  WriteEntityThroughChain(*this, sink, charsetHint);
}

void CMimeEntity::WriteTextBody(COutputFilter* sink, const CString& prefix, int charsetHint,
                                bool all) {
  WriteEntityTextBody(*this, sink, prefix, charsetHint, all);
}

// Each render call builds a new renderer from these settings and drops it after one call, so no
// renderer state carries over from one call to the next.
void CMimeEntity::RenderPartHtml(COutputFilter* sink, const CFolderLocation& base, int index,
                                 int charsetHint, int displayHtml, bool usePreTag) {
  CMessageHtmlRenderer(base, charsetHint, displayHtml, usePreTag).RenderPart(*this, sink, index);
}

void CMimeEntity::RenderHtml(COutputFilter* sink, const CFolderLocation& base, int charsetHint,
                             int displayHtml, bool usePreTag, bool single) {
  CMessageHtmlRenderer(base, charsetHint, displayHtml, usePreTag).Render(*this, sink, single);
}

void CMimeEntity::RenderPartsHtml(COutputFilter* sink, const CFolderLocation& base, int charsetHint,
                                  int displayHtml, bool usePreTag) {
  CMessageHtmlRenderer(base, charsetHint, displayHtml, usePreTag).RenderParts(*this, sink);
}

// Links are rendered with fixed settings: no charset hint, displayHtml 0 and the pre tag on.
// Whatever the page passes elsewhere has no effect here.
void CMimeEntity::RenderAttachmentLink(COutputFilter* sink, const CFolderLocation& base) {
  CMessageHtmlRenderer(base, kHintNone, 0, true).RenderAttachmentLink(*this, sink);
}

void CMimeEntity::RenderMessageFileLink(COutputFilter* sink, const CFolderLocation& base,
                                        const CFolderLocation& location) {
  CMessageHtmlRenderer(base, kHintNone, 0, true).RenderMessageFileLink(*this, sink, location);
}

// A new attachment writer is built over this entity for each call, for both decoding and file
// look-up.
void CMimeEntity::DecodeToFile(const char* path) {
  CAttachmentFileWriter(*this).DecodeToFile(path);
}

void CMimeEntity::GetAttachmentFile(const CFolderLocation& base, CFolderLocation& location) {
  CAttachmentFileWriter(*this).GetAttachmentFile(base, location);
}
