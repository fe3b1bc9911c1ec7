/*
 * Page variables that draw on the page's own message and its repeat block. Rendered bodies go
 * through RenderBody, and the raw header and body through WriteRaw. Both wrap the page output in a
 * CHtmlOutputFilter before the message writes into it. The attachment variables take the repeat
 * block's part (asked for with 1) and write its file name, download URL or picture link.
 */
#include "web/received_part_variables.h"

#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "web/attachment_link.h"
#include "web/html_output_filter.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// Renders one part of the page's message (the message itself for a negative
// index) as HTML, with the user's display settings. Needs the message, the
// settings and a cache for the decoded files.
void RenderBody(CTemplatePage& page, int partIndex, CPageOutput& output) {
  CMimeEntity* message = page.GetMessage();
  CUserProfile* profile = page.GetUserProfile();
  CFolderLocation cache;
  // Any missing piece (the message, the profile or the cache location) ends the render with no
  // output.
  if (!message || !profile || !page.GetUserCacheLocation(cache)) return;
  CHtmlOutputFilter sink(output);
  // The receiving character code, the HTML display setting and the PRE-tag setting all come from
  // the user profile. GetUsePreTag is turned into a bool by comparing it with false.
  message->RenderPartHtml(&sink, cache, partIndex, profile->GetRcvCharCodeNumber(),
                          profile->GetDisplayHtml(), profile->GetUsePreTag() != false);
}

void WriteRaw(CTemplatePage& page, int flags, CPageOutput& output) {
  CMimeEntity* message = page.GetMessage();
  if (!message) return;
  CHtmlOutputFilter sink(output);
  message->WriteRawMessage(&sink, flags);
}

}  // namespace

void WriteReceivedBody(CTemplatePage& page, const CString&, CPageOutput& output) {
  // The repeat index is passed straight through, so a negative one renders the whole message.
  RenderBody(page, page.GetRepeatIndex(), output);
}

void WriteReceivedInlineBody(CTemplatePage& page, const CString&, CPageOutput& output) {
  int partNumber = -1;
  // Renders only when GetRepeatPart with 0 returns a part. The number it fills into partNumber
  // picks what RenderBody shows.
  if (page.GetRepeatPart(0, &partNumber)) RenderBody(page, partNumber, output);
}

void WriteReceivedAttachName(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CMimeEntity* part = page.GetRepeatPart(1, nullptr)) {
    page.WriteOutsideText(output, part->GetAttachmentFileName());
  }
}

void WriteReceivedAttachLink(CTemplatePage& page, const CString&, CPageOutput& output) {
  CMimeEntity* part = page.GetRepeatPart(1, nullptr);
  CString url;
  if (part && MakeAttachmentUrl(page, *part, url)) page.WriteOutsideText(output, url);
}

void WriteReceivedAttachDisp(CTemplatePage& page, const CString&, CPageOutput& output) {
  CMimeEntity* part = page.GetRepeatPart(1, nullptr);
  if (!part) return;
  CString url;
  // A picture attachment links to its own URL so the image can show. Any other part, and a picture
  // whose URL cannot be made, gets the fixed kAttachmentImage text.
  if (IsPictureName(part->GetAttachmentFileName()) && MakeAttachmentUrl(page, *part, url)) {
    page.WriteOutsideText(output, url);
  } else {
    output.Write(kAttachmentImage);
  }
}

void WriteReceivedOrgHeader(CTemplatePage& page, const CString&, CPageOutput& output) {
  // The header and the body differ only in the flag passed to WriteRawMessage.
  WriteRaw(page, CMimeEntity::kWriteHeaders, output);
}

void WriteReceivedOrgBody(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteRaw(page, CMimeEntity::kWriteBody, output);
}
