/*
 * Writes the compose page's message number, UID, recipients, forward part count and references.
 * Each recipient writer first uses a posted letter's field as posted; without a page message it
 * takes the address text; in reply mode it builds the list from the answered message's headers,
 * dropping the user's own address. Any other page with a message leaves To and Cc empty. Lists are
 * normalized to bare addresses before they are written.
 */
#include "web/compose_variables.h"

#include "base/mail_address.h"
#include "base/text_utils.h"
#include "base/user_profile.h"
#include "mail/mime/message_id.h"
#include "mail/mime/mime_entity.h"
#include "web/address_list.h"
#include "web/message_texts.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// Appends more after a ',' (none in front of the first addresses).
void AppendAddresses(CString& text, const CString& more) {
  // An empty addition leaves text unchanged, so no stray comma appears.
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

// The user's own address; a MailAddress of "@domain" is the account at that
// domain.
CString OwnAddress(const CTemplatePage& page) {
  CUserProfile* profile = page.GetUserProfile();
  CString address = profile ? profile->GetMailAddress() : CString();
  if (!address.IsEmpty() && address[0] == '@') address = page.GetAccountName() + address;
  return address;
}

// The answered message's recipients less the user: a reply to all does not
// go back to its own writer.
CString OtherRecipients(const CTemplatePage& page, const CString& text) {
  const CString own = OwnAddress(page);
  CStringList entries;
  SplitQuotedToList(text, entries, ',', true);
  CString others;
  for (const CString& entry : entries) {
    CString address, name;
    SplitMailAddress(entry, address, name);
    // With no own address nothing is dropped; the match is on the address part ignoring case, but
    // the whole entry, name included, is kept.
    if (!own.IsEmpty() && address.CompareNoCase(own) == 0) continue;
    AppendAddresses(others, entry);
  }
  return others;
}

void WriteRecipients(CTemplatePage& page, CString text, CPageOutput& output) {
  if (text.IsEmpty()) return;
  // Normalizing drops display names and keeps only the addresses, joined with ", ".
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
    // Only the part before '?' or '&' is used; the parameters are not needed here.
    SplitAddressText(page.GetAddressText(), text, parameters);
  } else if (page.GetReplyMode()) {
    // Reply-To wins over From, and this writer is not filtered, so it stays even when it is the
    // user.
    if (!message->GetHeaderValue("Reply-To", text)) message->GetHeaderValue("From", text);
    // When To recipients go to Cc, they are left out here and WriteComposeCc adds them.
    if (!ToRecipientsInCc(page)) {
      AppendAddresses(text, OtherRecipients(page, GetHeaderOrResent(*message, "To", "Resent-To")));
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
    // The own address is dropped from the combined To and Cc list.
    text = OtherRecipients(page, text);
  }
  WriteRecipients(page, text, output);
}

void WriteComposeBcc(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const PostedLetter* letter = page.GetPostedLetter()) {
    page.WriteOutsideText(output, letter->bcc);
    return;
  }
  CUserProfile* profile = page.GetUserProfile();
  // Bcc is filled only when the setting asks; an empty own address writes nothing.
  if (!profile || !profile->GetBccToSelf()) return;
  WriteRecipients(page, OwnAddress(page), output);
}

void WriteComposePartCount(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetForwardPartCount());
}

void WriteComposeReferences(CTemplatePage& page, const CString&, CPageOutput& output) {
  CMimeEntity* message = page.GetMessage();
  if (!message) return;
  CString references, inReplyTo, id;
  message->GetHeaderValue("References", references);
  message->GetHeaderValue("In-Reply-To", inReplyTo);
  message->GetHeaderValue("Message-Id", id);
  page.WriteOutsideText(output, ReplyReferences(references, inReplyTo, id));
}
