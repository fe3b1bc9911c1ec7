// CMessageHtmlRenderer: a message, or one of its parts, as HTML for the page.
// Inline text parts pass the HTML filters chosen by the user settings
// DisplayHtml and UsePreTag; mail HTML (DisplayHtml 0 and 1, and enriched
// text) passes the sanitiser; attachments become links (images as linked
// thumbnails) to their decoded files in the user's cache; embedded messages a
// link to their saved message file; the parts of a multipart message follow
// one another separated by "<HR>", except that of a multipart/alternative
// only the alternative the settings show is shown. CMimeEntity's Render members forward here.
#pragma once
#include <string>

#include "mail/mime/folder_location.h"
#include "platform/charset_converter.h"

class CMimeEntity;
class COutputFilter;
class COutputFilterChain;

// Whether the user setting DisplayHtml shows an HTML part as HTML (0 and 1);
// otherwise it is shown as its text.
inline bool DisplayHtmlShowsHtml(int displayHtml) {
  return displayHtml == 0 || displayHtml == 1;
}

class CMessageHtmlRenderer {
 public:
  // base: the user's cache folder with its URL; hint: the charset of text that
  // names none (the user setting RcvCharCode).
  CMessageHtmlRenderer(const CFolderLocation& base, int charsetHint, int displayHtml,
                       bool usePreTag);

  // index < 0: the entity itself as one part (a multipart entity shows its
  // preamble); otherwise its part index, which may descend; an index past the
  // parts renders nothing.
  void RenderPart(CMimeEntity& entity, COutputFilter* sink, int index);
  // One entity; single renders a multipart entity as one part.
  void Render(CMimeEntity& entity, COutputFilter* sink, bool single);
  void RenderParts(CMimeEntity& entity, COutputFilter* sink);
  void RenderAttachmentLink(CMimeEntity& entity, COutputFilter* sink);
  void RenderMessageFileLink(CMimeEntity& entity, COutputFilter* sink,
                             const CFolderLocation& location);

 private:
  void RenderInlineText(CMimeEntity& entity, COutputFilter* sink);
  void RenderInlineChain(CMimeEntity& entity, COutputFilter* sink);
  std::string RenderStamp(const CMimeEntity& entity) const;
  void RenderInlineLines(CMimeEntity& entity, COutputFilter* lineEnd);
  void AddModeFilters(COutputFilterChain& chain, bool html) const;
  static Unmappable UnmappableFor(CMimeEntity& entity, bool html);
  bool HasOwnFolder(const CMimeEntity& entity) const;

  CFolderLocation m_base;
  int m_charsetHint;
  int m_displayHtml;
  bool m_usePreTag;
  CMimeEntity* m_message = nullptr;  // what cid: and relative links may reach
};
