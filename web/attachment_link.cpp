/*
 * Tells picture names apart by extension and builds cache-file URLs for message parts.
 */
#include "web/attachment_link.h"

#include "base/text_utils.h"
#include "mail/mime/mime_entity.h"
#include "web/template_page.h"

bool IsPictureName(const CString& name) {
  int dot = name.ReverseFind('.');
  if (dot < 0) return false;
  // Mid keeps the dot, so "a.JPG" gives ".JPG", which matches ".jpg"; a name without any dot is
  // never a picture.
  CString extension = name.Mid(dot);
  for (const char* picture : {".gif", ".jpg", ".jpeg", ".png"}) {
    if (extension.CompareNoCase(picture) == 0) return true;
  }
  return false;
}

bool MakeAttachmentUrl(const CTemplatePage& page, CMimeEntity& part, CString& url) {
  CFolderLocation cache, file;
  if (!page.GetUserCacheLocation(cache)) return false;
  part.GetAttachmentFile(cache, file);
  url = file.GetUrl();
  EscapeLinkUrl(url);
  return true;
}
