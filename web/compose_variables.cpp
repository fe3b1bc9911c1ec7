#include "web/compose_variables.h"

#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "web/address_list.h"
#include "web/message_texts.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// Appends more after a ',' (none in front of the first addresses).
void AppendAddresses(CString& text, const CString& more) {
  if (more.IsEmpty()) return;
  if (!text.IsEmpty()) text += ",";
  text += more;
}

// The answered message's To recipients go to Cc when the user wants them
// there.
bool ToRecipientsInCc(const CTemplatePage& page) {
  CUserProfile* profile = page.GetUserProfile();
  return profile && profile->GetReplyHeaderToCc();
}

void WriteRecipients(CTemplatePage& page, CString text, CPageOutput& output) {
  if (text.IsEmpty()) return;
  NormalizeAddressList(text);
  page.WriteOutsideText(output, text);
}

}  // namespace

void WriteComposeSeqNo(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetMessageNumber());
}

void WriteComposeUid(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetMessageUid());
}

void WriteComposeTo(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const PostedLetter* letter = page.GetPostedLetter()) {
    page.WriteOutsideText(output, letter->to);
    return;
  }
  CMimeEntity* message = page.GetMessage();
  CString text;
  if (!message) {
    CString parameters;
    SplitAddressText(page.GetAddressText(), text, parameters);
  } else if (page.GetReplyMode()) {
    if (!message->GetHeaderValue("Reply-To", text)) message->GetHeaderValue("From", text);
    if (!ToRecipientsInCc(page)) {
      AppendAddresses(text, GetHeaderOrResent(*message, "To", "Resent-To"));
    }
  }
  WriteRecipients(page, text, output);
}

void WriteComposeCc(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const PostedLetter* letter = page.GetPostedLetter()) {
    page.WriteOutsideText(output, letter->cc);
    return;
  }
  CMimeEntity* message = page.GetMessage();
  CString text;
  if (!message) {
    text = GetAddressParameter(page.GetAddressText(), "cc=");
  } else if (page.GetReplyMode()) {
    if (ToRecipientsInCc(page)) text = GetHeaderOrResent(*message, "To", "Resent-To");
    AppendAddresses(text, GetHeaderOrResent(*message, "Cc", "Resent-Cc"));
  }
  WriteRecipients(page, text, output);
}

// A MailAddress of "@domain" is the account at that domain.
void WriteComposeBcc(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const PostedLetter* letter = page.GetPostedLetter()) {
    page.WriteOutsideText(output, letter->bcc);
    return;
  }
  CUserProfile* profile = page.GetUserProfile();
  if (!profile || !profile->GetBccToSelf()) return;
  CString text = profile->GetMailAddress();
  if (!text.IsEmpty() && text[0] == '@') text = page.GetAccountName() + text;
  WriteRecipients(page, text, output);
}

void WriteComposePartCount(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetForwardPartCount());
}
