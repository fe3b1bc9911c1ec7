/*
 * Picks the alternative to show by testing parts from last to first with CanShow, which recurses
 * into nested multiparts. Types are compared without regard to ASCII case by SameNoCase.
 */
#include "mail/mime/shown_alternative.h"

#include <string>

#include "mail/mime/header_field.h"
#include "mail/mime/mime_entity.h"
#include "platform/sjis.h"

namespace {

bool SameNoCase(const std::string& value, const char* wanted) {
  size_t i = 0;
  for (; i < value.size() && wanted[i]; ++i) {
    if (sjis::ToUpperAscii(value[i]) != sjis::ToUpperAscii(wanted[i])) return false;
  }
  // Both strings must end together, so "text" matches "TEXT" but not "texts".
  return i == value.size() && !wanted[i];
}

// Type and subtype from the Content-Type field; a part without one is plain
// text.
void TypeOf(const CMimeEntity& entity, std::string& type, std::string& subtype) {
  CMailHeaderField* field = entity.GetContentTypeField();
  if (!field) {
    type = "text";
    subtype = "plain";
    return;
  }
  // A field without these tokens leaves them empty, which matches no type, so CanShow refuses the
  // part.
  if (!field->GetToken(0, type)) type.clear();
  if (!field->GetToken(1, subtype)) subtype.clear();
}

bool CanShow(const CMimeEntity& part, bool showHtml) {
  std::string type, subtype;
  TypeOf(part, type, subtype);
  if (SameNoCase(type, "multipart")) {
    // A multipart with no parts shows nothing. An alternative shows if any of its parts can, and
    // any other multipart shows only through its first part.
    if (part.GetPartCount() == 0) return false;
    if (SameNoCase(subtype, "alternative")) {
      for (int i = 0; i < part.GetPartCount(); ++i) {
        if (CanShow(*part.GetPart(i), showHtml)) return true;
      }
      return false;
    }
    return CanShow(*part.GetPart(0), showHtml);
  }
  if (!SameNoCase(type, "text")) return false;
  if (SameNoCase(subtype, "html")) return showHtml;
  return SameNoCase(subtype, "plain") || SameNoCase(subtype, "enriched") ||
         SameNoCase(subtype, "richtext");
}

}  // namespace

bool IsAlternative(const CMimeEntity& entity) {
  // IsMultipart is checked first, so the Content-Type alone does not decide.
  if (!entity.IsMultipart()) return false;
  std::string type, subtype;
  TypeOf(entity, type, subtype);
  return SameNoCase(type, "multipart") && SameNoCase(subtype, "alternative");
}

const CMimeEntity* ShownAlternative(const CMimeEntity& alternative, bool showHtml) {
  for (int i = alternative.GetPartCount() - 1; i >= 0; --i) {
    if (CanShow(*alternative.GetPart(i), showHtml)) return alternative.GetPart(i);
  }
  return alternative.GetPartCount() > 0 ? alternative.GetPart(0) : nullptr;
}
