#include "mail/mime/message_html_renderer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/path_utils.h"
#include "mail/mime/attachment_file_name.h"
#include "mail/mime/auto_link_filter.h"
#include "mail/mime/cache_file_link.h"
#include "mail/mime/embedded_message_file.h"
#include "mail/mime/entity_filter_chain.h"
#include "mail/mime/html_escape_filters.h"
#include "mail/mime/html_sanitize_filter.h"
#include "mail/mime/inline_attachment_filter.h"
#include "mail/mime/line_end_filters.h"
#include "mail/mime/message_link_policy.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/rendered_part_file.h"
#include "mail/mime/script_string.h"
#include "mail/mime/shown_alternative.h"
#include "platform/client_presence.h"
#include "platform/confined_path.h"

namespace {

// Raised whenever the same part and settings render differently, so that a
// page kept by an older build is rendered afresh.
constexpr int kRenderForm = 2;

// The body bytes below which mail HTML renders in less time than its kept
// file takes to write (see WorthKeeping).
constexpr size_t kKeptPartMinimumBytes = 4096;

// "メールの内容"
const char kMessageText[] = "\x83\x81\x81\x5B\x83\x8B\x82\xCC\x93\xE0\x97\x65";

bool Is(const CString& value, const char* wanted) {
  return value.CompareNoCase(wanted) == 0;
}

bool IsEmbeddedMessage(CMimeEntity& entity) {
  return Is(entity.GetContentType(), "message") && Is(entity.GetContentSubtype(), "rfc822");
}

bool HasImageExtension(const CString& name) {
  const int dot = name.ReverseFind('.');
  if (dot < 0) return false;
  const CString extension = name.Mid(dot);
  return Is(extension, ".gif") || Is(extension, ".jpg") || Is(extension, ".jpeg") ||
         Is(extension, ".png");
}

bool IsImage(CMimeEntity& entity, const CString& name) {
  if (HasImageExtension(name)) return true;
  if (!Is(entity.GetContentType(), "image")) return false;
  const CString& subtype = entity.GetContentSubtype();
  return Is(subtype, "jpeg") || Is(subtype, "gif") || Is(subtype, "png") || Is(subtype, "x-png") ||
         Is(subtype, "x.png");
}

// The file name of an attachment made plain again (a cache record may hold
// anything), so the page, the file and the link agree.
CString PlainAttachmentName(CMimeEntity& entity) {
  CString name = MakeAttachmentFileName(entity.GetAttachmentFileName());
  if (name.IsEmpty()) name = "attach.dat";
  if (name != entity.GetAttachmentFileName()) entity.SetAttachmentFileName(name);
  return name;
}

void AppendStampText(std::string& stamp, const char* text, size_t length) {
  stamp += std::to_string(length);
  stamp += ':';
  stamp.append(text, length);
}

void AppendStampText(std::string& stamp, const CString& text) {
  AppendStampText(stamp, text.c_str(), size_t(text.GetLength()));
}

// FNV-1a over the body lines: a part that changed under the same name is
// told apart from the one kept.
uint64_t BodyHash(const CMimeEntity& entity) {
  uint64_t hash = 14695981039346656037ull;
  entity.GetBodyLines().ForEach([&hash](const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) hash = (hash ^ uint8_t(text[i])) * 1099511628211ull;
    hash = (hash ^ '\n') * 1099511628211ull;
  });
  return hash;
}

// Only mail HTML and enriched text pass the sanitiser, whose work a kept file
// saves; any other text renders about as fast as its file is read, and
// small parts faster than their file is written (a folder, a file, a sync),
// so a message of a thousand small parts costs no thousand files.
bool WorthKeeping(CMimeEntity& entity) {
  if (!IsEnrichedText(entity) && !Is(entity.GetContentSubtype(), "html")) return false;
  size_t bytes = 0;
  entity.GetBodyLines().ForEach([&bytes](const char*, size_t length) {
    if (bytes < kKeptPartMinimumBytes) bytes += length + 1;
  });
  return bytes >= kKeptPartMinimumBytes;
}

std::string Escaped(const CString& text) {
  std::string out;
  CHtmlEscapeFilter::Escape(text.c_str(), out);
  return out;
}

}  // namespace

CMessageHtmlRenderer::CMessageHtmlRenderer(const CFolderLocation& base, int charsetHint,
                                           int displayHtml, bool usePreTag)
    : m_base(base),
      m_charsetHint(charsetHint),
      m_displayHtml(displayHtml),
      m_usePreTag(usePreTag) {}

void CMessageHtmlRenderer::RenderPart(CMimeEntity& entity, COutputFilter* sink, int index) {
  entity.FinishParse();
  m_message = &entity;
  if (index < 0) {
    Render(entity, sink, true);
  } else if (index < entity.GetPartCount()) {
    Render(*entity.GetPart(index), sink, false);
  }
}

void CMessageHtmlRenderer::Render(CMimeEntity& entity, COutputFilter* sink, bool single) {
  entity.FinishParse();
  if (!m_message) m_message = &entity;
  if (entity.IsMultipart() && !single && IsAlternative(entity)) {
    // The entity is ours to change; the choice only reads it.
    auto* shown =
        const_cast<CMimeEntity*>(ShownAlternative(entity, DisplayHtmlShowsHtml(m_displayHtml)));
    if (shown) Render(*shown, sink, false);
  } else if (entity.IsMultipart() && !single) {
    RenderParts(entity, sink);
  } else if (IsEmbeddedMessage(entity)) {
    CCrLfFilter crlf(sink);
    RenderMessageFileLink(entity, &crlf, entity.GetCacheLocation());
  } else if (!entity.GetAttachmentFileName().IsEmpty()) {
    CCrLfFilter crlf(sink);
    RenderAttachmentLink(entity, &crlf);
  } else {
    RenderInlineText(entity, sink);
  }
}

// The entity and the message it belongs to both have a cache location: a
// message without one would spread its parts' files over the cache root.
bool CMessageHtmlRenderer::HasOwnFolder(const CMimeEntity& entity) const {
  return !entity.GetCacheLocation().GetPath().IsEmpty() && m_message &&
         !m_message->GetCacheLocation().GetPath().IsEmpty();
}

void CMessageHtmlRenderer::RenderParts(CMimeEntity& entity, COutputFilter* sink) {
  for (int i = 0; i < entity.GetPartCount() && !ClientGone(); ++i) {
    if (i > 0) sink->WriteText("<HR>");
    Render(*entity.GetPart(i), sink, false);
  }
}

// A part without a cache location of its own would put its file into the
// cache root, shared by every message: it shows its name without a file.
void CMessageHtmlRenderer::RenderAttachmentLink(CMimeEntity& entity, COutputFilter* sink) {
  if (!m_message) m_message = &entity;
  const CString name = PlainAttachmentName(entity);
  if (!HasOwnFolder(entity)) {
    sink->WriteText(Escaped(name).c_str());
    return;
  }
  CFolderLocation file;
  entity.GetAttachmentFile(m_base, file);
  const std::string url = MakeFileLinkUrl(file.GetUrl());
  std::string link;
  if (IsImage(entity, name)) {
    link = "<A href=\"" + url + "\" target=\"_new\"><IMG src=\"" + url + "\" alt=\"" +
           Escaped(name) + "\" width=\"48\" height=\"48\"></A>";
  } else {
    link = MakeFileLink(file.GetUrl(), name);
  }
  sink->WriteText(link.c_str());
}

void CMessageHtmlRenderer::RenderMessageFileLink(CMimeEntity& entity, COutputFilter* sink,
                                                 const CFolderLocation& location) {
  if (!m_message) m_message = &entity;
  std::string icon = "<IMG src=\"../_default/_system/htmlform/images/message.gif\" alt=\"";
  icon += Escaped(kMessageText) + "\" width=\"48\" height=\"48\">";
  if (location.GetPath().IsEmpty() || !HasOwnFolder(*m_message)) {
    sink->WriteText(icon.c_str());
    return;
  }
  WriteEmbeddedMessageFile(entity, m_base, location);
  const CString url = JoinUrlPath(location.GetUrl(), kEmbeddedMessageFile);
  std::string script;
  AppendScriptString(url.c_str(), size_t(url.GetLength()), script);
  std::string link = "<A href=\"JavaScript:WinOpenFile('";
  CHtmlEscapeFilter::Escape(script.c_str(), link);
  link += "')\">" + icon + "</A>";
  sink->WriteText(link.c_str());
}

// Everything an inline part's page text is made from: how this build renders,
// the settings, where its files and the message's lie, its header and its
// body.
std::string CMessageHtmlRenderer::RenderStamp(const CMimeEntity& entity) const {
  std::string stamp = std::to_string(kRenderForm) + ' ' + std::to_string(m_charsetHint) + ' ' +
                      std::to_string(m_displayHtml) + ' ' + std::to_string(m_usePreTag) + ' ';
  for (const CFolderLocation* location :
       {&m_base, &entity.GetCacheLocation(), &m_message->GetCacheLocation()}) {
    AppendStampText(stamp, location->GetPath());
    AppendStampText(stamp, location->GetUrl());
  }
  AppendStampText(stamp, m_message->GetKey());
  for (int i = 0; i < entity.GetHeaderCount(); ++i) {
    const CMailHeaderField* field = entity.GetHeaderAt(i);
    AppendStampText(stamp, field->GetName().data(), field->GetName().size());
    AppendStampText(stamp, field->GetStoredValue().data(), field->GetStoredValue().size());
  }
  stamp += std::to_string(entity.GetBodyLines().size()) + ' ' + std::to_string(BodyHash(entity));
  return stamp;
}

// Inline text between its line ends; with UsePreTag inside <PRE> ... </PRE>.
// A part shown before with the same settings comes from its kept file; a
// small part is not kept (see kKeptPartMinimumBytes).
void CMessageHtmlRenderer::RenderInlineText(CMimeEntity& entity, COutputFilter* sink) {
  std::optional<CRenderedPartFile> kept;
  if (!m_base.GetPath().IsEmpty() && HasOwnFolder(entity) &&
      confined::HasNoDotComponent(entity.GetCacheLocation().GetPath()) && WorthKeeping(entity)) {
    kept.emplace(CFolderLocation::Append(m_base, entity.GetCacheLocation()).GetPath(),
                 RenderStamp(entity));
    if (kept->Replay(sink)) return;
    sink = kept->Record(sink);
  }
  RenderInlineChain(entity, sink);
  // A page cut short by a client that went away is not kept.
  if (kept && !ClientGone()) kept->Save();
}

void CMessageHtmlRenderer::RenderInlineChain(CMimeEntity& entity, COutputFilter* sink) {
  COutputFilterChain lineEnd(sink);
  if (m_usePreTag) {
    lineEnd.Add<CCrLfFilter>(sink);
    lineEnd.Head()->WriteText("<PRE>");
  } else {
    lineEnd.Add<CHtmlLineEndFilter>(sink);
  }
  RenderInlineLines(entity, lineEnd.Head());
  if (m_usePreTag) lineEnd.Head()->WriteText("</PRE>");
  lineEnd.Finish();  // what reached the page stays there: a failure changes nothing
}

// The chain, in the order the text passes: the inline-attachment filter; the
// escaping of text; the enriched-text filter; the sanitiser wherever the text
// is HTML; the auto-link filter; then lineEnd. DisplayHtml only chooses how an
// HTML part is shown: any other text is never read as markup.
void CMessageHtmlRenderer::RenderInlineLines(CMimeEntity& entity, COutputFilter* lineEnd) {
  const bool html = DisplayHtmlShowsHtml(m_displayHtml) && IsHtmlText(entity);
  CMessageLinkPolicy policy(*m_message, m_base);
  // Beside the chain and holding nothing; declared first so that it outlives
  // the inline-attachment filter that writes to it.
  std::optional<CAfterSanitizeFilter> afterSanitizer;
  COutputFilterChain chain(lineEnd);
  chain.Add<CAutoLinkFilter>(chain.Head());
  CHtmlSanitizeFilter* sanitizer = nullptr;
  if (html || IsEnrichedText(entity)) {
    sanitizer = &chain.Add<CHtmlSanitizeFilter>(chain.Head(), policy);
  }
  chain.Push(CreateEntityEnrichedFilter(entity, chain.Head()));
  AddModeFilters(chain, html);
  COutputFilter* linkReceiver = lineEnd;
  if (sanitizer) linkReceiver = &afterSanitizer.emplace(lineEnd, *sanitizer);
  CFolderLocation inlineFolder;
  if (!m_base.GetPath().IsEmpty() && HasOwnFolder(entity)) {
    inlineFolder = CFolderLocation::Append(m_base, entity.GetCacheLocation());
  }
  chain.Add<CInlineAttachmentFilter>(chain.Head(), linkReceiver, inlineFolder);
  WriteEntityThroughChain(entity, chain.Head(), m_charsetHint, UnmappableFor(entity, html));
  chain.Finish();  // saves a file the part ended in, hands on what the sanitiser holds
}

// Characters code page 932 cannot hold show as references: mail HTML takes them
// as they are, for the sanitiser parses them; plain text carries them marked
// through its escaping, which would otherwise escape the '&'. The enriched-text
// filter escapes all it does not convert, so there they become the geta mark.
Unmappable CMessageHtmlRenderer::UnmappableFor(CMimeEntity& entity, bool html) {
  if (IsEnrichedText(entity)) return Unmappable::kGeta;
  return html ? Unmappable::kCharRef : Unmappable::kMarkedCharRef;
}

// Mail HTML goes to the sanitiser as it is: it drops scripts and keeps the
// page's frame whole, where a guard of ours would show as text. Everything
// else is escaped.
void CMessageHtmlRenderer::AddModeFilters(COutputFilterChain& chain, bool html) const {
  if (html) return;
  if (m_usePreTag) {
    chain.Add<CHtmlEscapeFilter>(chain.Head());
  } else {
    chain.Add<CNbspFilter>(chain.Head());
    chain.Add<CHtmlEscapeFilter>(chain.Head());
  }
}
