/*
 * Page variables of mail templates. Each writes either a field of the template list entry at the
 * page's repeat index, a header of the loaded template, or its body. List fields come through
 * ListEntry, which gives null outside a block or past its end, so those variables then write
 * nothing. Header and subject texts go through the page's WriteOutsideText, and the body through
 * an HTML output filter.
 */
#include "web/mail_template_variables.h"

#include <vector>

#include "mail/mime/mime_entity.h"
#include "web/html_output_filter.h"
#include "web/message_texts.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// The template list entry of the current repetition; null outside a
// template list block.
const TemplateListEntry* ListEntry(const CTemplatePage& page) {
  const std::vector<TemplateListEntry>* list = page.GetTemplateList();
  const int index = page.GetRepeatIndex();
  // The size is cast to int so it compares with the signed index; a negative index, as outside a
  // block, gives null.
  if (!list || index < 0 || index >= int(list->size())) return nullptr;
  return &(*list)[size_t(index)];
}

void WriteTemplateHeader(CTemplatePage& page, const char* name, CPageOutput& output) {
  CString value;
  if (CMimeEntity* mailTemplate = page.GetMailTemplate()) {
    mailTemplate->GetHeaderValue(name, value);
  }
  // Written even when empty: a missing template or header writes an empty value.
  page.WriteOutsideText(output, value);
}

}  // namespace

void WriteTemplateType(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetTemplateListKind());
}

void WriteTemplateFileName(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const TemplateListEntry* entry = ListEntry(page)) page.WriteOutsideText(output, entry->first);
}

void WriteTemplateDescription(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const TemplateListEntry* entry = ListEntry(page))
    page.WriteOutsideText(output, entry->second);
}

void WriteTemplateTo(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteTemplateHeader(page, "To", output);
}

void WriteTemplateCc(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteTemplateHeader(page, "Cc", output);
}

void WriteTemplateSubject(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CMimeEntity* mailTemplate = page.GetMailTemplate()) {
    page.WriteOutsideText(output, GetSubjectText(*mailTemplate));
  }
}

void WriteTemplateMessage(CTemplatePage& page, const CString&, CPageOutput& output) {
  CMimeEntity* mailTemplate = page.GetMailTemplate();
  if (!mailTemplate) return;
  // The raw body does not go straight to the page: it passes through the filter, which writes into
  // output.
  CHtmlOutputFilter sink(output);
  mailTemplate->WriteRawMessage(&sink, CMimeEntity::kWriteBody);
}
