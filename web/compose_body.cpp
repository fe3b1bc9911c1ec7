#include "web/compose_body.h"

#include "base/setting_format.h"
#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "web/address_list.h"
#include "web/html_output_filter.h"
#include "web/message_texts.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

const char kDefaultQuote[] = "> ";

// A lead-in or closing line of the user's settings, lines ending in CR LF
// as in the rest of the form's text.
void WriteSettingLines(const CTemplatePage& page, CString text, CPageOutput& output) {
  text.Replace("\n", "\r\n");
  page.WriteOutsideText(output, text);
}

void WriteReplyBody(CTemplatePage& page, CMimeEntity& message, const CUserProfile& profile,
                    CPageOutput& output) {
  const CString format = profile.GetReplyFormat();
  if (!format.IsEmpty()) {
    WriteSettingLines(page, FillSettingFormat(format, 's', GetFromText(message)), output);
    output.Write("\r\n\r\n");
  }
  if (profile.GetReplyAction()) {
    CString quote = profile.GetReplyTag();
    if (quote.IsEmpty()) quote = kDefaultQuote;
    CHtmlOutputFilter sink(output);
    message.WriteTextBody(&sink, quote, profile.GetRcvCharCodeNumber(), profile.GetReplyAllText());
  }
  const CString end = profile.GetReplyEndFormat();
  if (!end.IsEmpty()) {
    output.Write("\r\n");
    WriteSettingLines(page, end, output);
    output.Write("\r\n");
  }
}

int ForwardFlags(const CUserProfile& profile) {
  const int body = profile.GetForwardBody();
  int flags = CMimeEntity::kWriteBody;
  if (profile.GetForwardHeader()) flags |= CMimeEntity::kWriteHeaders;
  if (body == 1 || (body == 0 && profile.GetForwardAllText())) flags |= CMimeEntity::kAllTextParts;
  if (body == 3) flags |= CMimeEntity::kWholeStructure;
  return flags;
}

// The "-" in front of each frame line makes the default's six dashes seven.
void WriteForwardBody(CTemplatePage& page, CMimeEntity& message, const CUserProfile& profile,
                      CPageOutput& output) {
  const CString format = profile.GetForwardFormat();
  if (!format.IsEmpty()) {
    output.Write("-");
    WriteSettingLines(page, format, output);
    output.Write("\r\n\r\n");
  }
  CHtmlOutputFilter sink(output);
  message.WriteMessage(&sink, profile.GetRcvCharCodeNumber(), ForwardFlags(profile));
  const CString end = profile.GetForwardEndFormat();
  if (!end.IsEmpty()) {
    output.Write("\r\n-");
    WriteSettingLines(page, end, output);
    output.Write("\r\n");
  }
}

// A text area drops one line end right after its tag, so a letter that
// begins with an empty line gets one more.
void WritePostedBody(const CTemplatePage& page, const CString& body, CPageOutput& output) {
  if (!body.IsEmpty() && (body[0] == '\r' || body[0] == '\n')) output.Write("\r\n");
  page.WriteOutsideText(output, body);
}

}  // namespace

void WriteComposeBody(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const PostedLetter* letter = page.GetPostedLetter()) {
    WritePostedBody(page, letter->body, output);
    return;
  }
  CMimeEntity* message = page.GetMessage();
  CUserProfile* profile = page.GetUserProfile();
  if (message && profile) {
    if (page.GetReplyMode()) {
      WriteReplyBody(page, *message, *profile, output);
    } else if (page.GetForwardMode() && profile->GetForwardBody() != 2) {
      WriteForwardBody(page, *message, *profile, output);
    }
  } else {
    const CString body = GetAddressParameter(page.GetAddressText(), "body=");
    if (!body.IsEmpty()) {
      page.WriteOutsideText(output, body);
      output.Write("\r\n");
    }
  }
  page.WriteOutsideText(output, page.GetSignatureText());
}
