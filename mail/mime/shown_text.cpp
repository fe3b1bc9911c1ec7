/*
 * Gathers the parts a message shows by walking its tree in order, then writes each through the
 * entity filter chain. An HTML part is first collected whole and reduced to plain text.
 * CollectShownParts decides what counts: text parts without an attachment file name, and of each
 * alternative only the one ShownAlternative picks with HTML off.
 */
#include "mail/mime/shown_text.h"

#include <string>
#include <vector>

#include "mail/mime/entity_filter_chain.h"
#include "mail/mime/html_plain_text.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/shown_alternative.h"

namespace {

// Collects the decoded lines of an HTML part for the parser.
class CLineCollector : public COutputFilter {
 public:
  explicit CLineCollector(std::string& text) : m_text(text) {}
  COutputFilter* WriteText(const char* text) override {
    m_text += text;
    // Lines are joined with LF, so the HTML reaches the parser as one text.
    m_text += '\n';
    return this;
  }

 private:
  std::string& m_text;
};

bool IsShownText(CMimeEntity& part) {
  if (!part.GetAttachmentFileName().IsEmpty()) return false;
  return !part.GetContentTypeField() || part.GetContentType().CompareNoCase("text") == 0;
}

bool IsHtml(CMimeEntity& part) {
  return part.GetContentTypeField() && part.GetContentType().CompareNoCase("text") == 0 &&
         part.GetContentSubtype().CompareNoCase("html") == 0;
}

void CollectShownParts(CMimeEntity& entity, bool all, std::vector<CMimeEntity*>& parts) {
  // Read first, so that IsMultipart and the type tests below see the content type.
  entity.ReadContentType();
  if (!entity.IsMultipart()) {
    if (IsShownText(entity)) parts.push_back(&entity);
    return;
  }
  if (IsAlternative(entity)) {
    // With HTML off, a plain alternative is preferred. The loop finds the chosen part among the
    // parts and recurses only into it, so nothing is collected when the entity has no parts.
    const CMimeEntity* shown = ShownAlternative(entity, false);
    for (int i = 0; i < entity.GetPartCount(); ++i) {
      if (entity.GetPart(i) == shown) CollectShownParts(*entity.GetPart(i), all, parts);
    }
    return;
  }
  // Without all, the walk stops once any part has been collected, so only the first shown text is
  // written.
  for (int i = 0; i < entity.GetPartCount() && (all || parts.empty()); ++i) {
    CollectShownParts(*entity.GetPart(i), all, parts);
  }
}

void WriteHtmlAsText(CMimeEntity& part, COutputFilter* sink, int charsetHint) {
  std::string html;
  CLineCollector collector(html);
  WriteEntityThroughChain(part, &collector, charsetHint);
  const std::string text = HtmlPlainText(html).str();
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    sink->WriteText(text.substr(start, end - start).c_str());
  }
}

}  // namespace

void WriteShownText(CMimeEntity& message, COutputFilter* sink, int charsetHint, bool all) {
  message.FinishParse();
  std::vector<CMimeEntity*> parts;
  CollectShownParts(message, all, parts);
  for (CMimeEntity* part : parts) {
    if (IsHtml(*part)) {
      WriteHtmlAsText(*part, sink, charsetHint);
    } else {
      WriteEntityThroughChain(*part, sink, charsetHint);
    }
  }
}
