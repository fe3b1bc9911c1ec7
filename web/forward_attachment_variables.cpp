#include "web/forward_attachment_variables.h"

#include "base/path_utils.h"
#include "base/user_profile.h"
#include "mail/mime/embedded_message_file.h"
#include "mail/mime/mime_entity.h"
#include "web/attachment_link.h"
#include "web/forward_body.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// "メールの内容"
const char kMessageText[] = "\x83\x81\x81\x5B\x83\x8B\x82\xCC\x93\xE0\x97\x65";
const char kMessageImage[] = "../_default/_system/htmlform/images/message.gif";
const char kMessageType[] = "message/rfc822:";

enum AttachmentKind { kEmbeddedMessage = 0, kAttachedFile = 1 };

// ForwardBody of a page in forward mode with user settings; -1 otherwise.
int ForwardBody(const CTemplatePage& page) {
  CUserProfile* profile = page.GetUserProfile();
  if (!page.GetForwardMode() || !profile) return -1;
  return profile->GetForwardBody();
}

// The forwardable part of the current repetition; null unless the page
// forwards a message part by part.
CMimeEntity* ForwardedPart(const CTemplatePage& page, int* kind) {
  if (!OffersForwardParts(ForwardBody(page)) || !page.GetMessage()) return nullptr;
  return page.GetForwardAttachment(kind);
}

// The embedded message's file, written from the cached message when
// missing, so that the link opens it and the send command finds it.
void SaveEmbeddedMessage(const CTemplatePage& page, CMimeEntity& part) {
  CFolderLocation cache;
  if (page.GetUserCacheLocation(cache)) {
    WriteEmbeddedMessageFile(part, cache, part.GetCacheLocation());
  }
}

}  // namespace

void WriteForwardAttachName(CTemplatePage& page, const CString&, CPageOutput& output) {
  int kind = 0;
  CMimeEntity* part = ForwardedPart(page, &kind);
  if (!part) return;
  if (kind == kAttachedFile) {
    page.WriteOutsideText(output, part->GetAttachmentFileName());
  } else {
    output.Write(kMessageText);
  }
}

void WriteForwardAttachPath(CTemplatePage& page, const CString&, CPageOutput& output) {
  int kind = 0;
  CMimeEntity* part = ForwardedPart(page, &kind);
  if (!part) return;
  CString value;
  if (kind == kAttachedFile) {
    CFolderLocation cache, file, relative;
    // The send command copies the decoded file: it must be there.
    if (page.GetUserCacheLocation(cache)) part->GetAttachmentFile(cache, file);
    part->GetAttachmentFile(CFolderLocation(), relative);
    value = part->GetContentType() + "/" + part->GetContentSubtype() + ":" + relative.GetPath();
  } else {
    SaveEmbeddedMessage(page, *part);
    value = kMessageType + JoinPath(part->GetCacheLocation().GetPath(), kEmbeddedMessageFile);
  }
  page.WriteOutsideText(output, value);
}

void WriteForwardAttachLink(CTemplatePage& page, const CString&, CPageOutput& output) {
  int kind = 0;
  CMimeEntity* part = ForwardedPart(page, &kind);
  if (!part) return;
  CString url;
  if (kind == kAttachedFile) {
    if (!MakeAttachmentUrl(page, *part, url)) return;
  } else {
    SaveEmbeddedMessage(page, *part);
    url = JoinUrlPath(part->GetCacheLocation().GetUrl(), kEmbeddedMessageFile);
  }
  page.WriteOutsideText(output, url);
}

void WriteForwardAttachDisp(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (ForwardBody(page) == 2) {
    output.Write(kMessageImage);
    return;
  }
  int kind = 0;
  CMimeEntity* part = ForwardedPart(page, &kind);
  if (!part) return;
  CString url;
  if (kind == kEmbeddedMessage) {
    output.Write(kMessageImage);
  } else if (IsPictureName(part->GetAttachmentFileName()) && MakeAttachmentUrl(page, *part, url)) {
    page.WriteOutsideText(output, url);
  } else {
    output.Write(kAttachmentImage);
  }
}

// The message's own cache location, which is where its cache file lies
// (<cache>\<location>.mbc). A message whose whole body is an attachment has
// an attachment file name too, but that names its decoded file, not the
// message.
void WriteForwardMessage(CTemplatePage& page, const CString&, CPageOutput& output) {
  CMimeEntity* message = page.GetCurrentMessage();
  if (ForwardBody(page) != 2 || !message) return;
  page.WriteOutsideText(output, RemoveBackslash(message->GetCacheLocation().GetPath()));
}
