/*
 * Page variables for a received message's numbers, ids, senders, recipients, subject, status and
 * size. Most of them try sources in order. The page's own values or message come first, then the
 * saved list row that is being written (using its stored, already shown texts), then the live list
 * entry or current message. The texts that come from headers go through WriteMarkedText. Numbers
 * go through WriteNumber, and plain page strings through WriteOutsideText.
 */
#include "web/received_message_variables.h"

#include <cstdint>
#include <vector>

#include "mail/mime/mime_entity.h"
#include "mail/store/list_row_texts.h"
#include "web/message_texts.h"
#include "web/page_output.h"
#include "web/tag_argument.h"
#include "web/template_page.h"

// Three sources in order: the page's message number, then the saved row's position, then the list
// entry's own sequence number. Nothing is written when none of them exists.
void WriteReceivedSeqNo(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (!page.GetMessageNumber().IsEmpty()) {
    page.WriteOutsideText(output, page.GetMessageNumber());
  } else if (const CTemplatePage::SavedRow* row = page.GetSavedListRow()) {
    // Saved rows are indexed from zero, so a row with index 4 is shown as number 5.
    output.WriteNumber(row->index + 1);
  } else if (CMimeEntity* entry = page.GetListEntry()) {
    output.WriteNumber(entry->GetSequenceNumber());
  }
}

void WriteReceivedPrevSeqNo(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetPreviousNumber());
}

void WriteReceivedNextSeqNo(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetNextNumber());
}

void WriteReceivedUid(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (!page.GetMessageUid().IsEmpty()) {
    page.WriteOutsideText(output, page.GetMessageUid());
    return;
  }
  const CTemplatePage::SavedRow* row = page.GetSavedListRow();
  // A saved row whose uid text cannot be written falls through to the live list entry's uid.
  if (row && page.WriteSavedText(output, *row, row->shown->uid)) return;
  if (CMimeEntity* entry = page.GetListEntry()) page.WriteOutsideText(output, GetRowUid(*entry));
}

void WriteReceivedPrevUid(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetPreviousUid());
}

void WriteReceivedNextUid(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetNextUid());
}

void WriteReceivedMailStatus(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetCurrentReadStatus());
}

void WriteReceivedPriority(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetCurrentPriority());
}

// The message page shows the address beside the name, so that a name alone
// cannot pass for someone else; a list row keeps the name (its address goes
// to RCVMSG_FROMADDRESS).
void WriteReceivedFrom(CTemplatePage& page, const CString&, CPageOutput& output) {
  // With a message of its own, the page shows the full marked From text, formatted as a mailbox
  // list. Otherwise the saved row's sender name and then the current message's sender name are
  // tried.
  if (CMimeEntity* message = page.GetMessage()) {
    page.WriteMarkedText(output, FormatMailboxList(GetMarkedFromText(*message)));
    return;
  }
  const CTemplatePage::SavedRow* row = page.GetSavedCurrentRow();
  if (row && page.WriteSavedText(output, *row, row->shown->senderName)) return;
  if (CMimeEntity* entry = page.GetCurrentMessage()) {
    page.WriteMarkedText(output, page.GetSenderName(*entry));
  }
}

void WriteReceivedFromAddress(CTemplatePage& page, const CString&, CPageOutput& output) {
  const CTemplatePage::SavedRow* row = page.GetSavedCurrentRow();
  // The saved row's sender address comes first, then the current message's. Nothing is written
  // when neither exists.
  if (row && page.WriteSavedText(output, *row, row->shown->senderAddress)) return;
  if (CMimeEntity* message = page.GetCurrentMessage()) {
    page.WriteMarkedText(output, page.GetSenderAddress(*message));
  }
}

namespace {

void WriteMailboxHeader(CTemplatePage& page, const char* name, CPageOutput& output) {
  CString value;
  // Without a message, value stays empty and still passes through FormatMailboxList and
  // WriteMarkedText, so a missing message and an absent header are handled alike.
  if (CMimeEntity* message = page.GetMessage()) message->GetMarkedHeaderValue(name, value);
  page.WriteMarkedText(output, FormatMailboxList(value));
}

}  // namespace

void WriteReceivedReplyTo(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteMailboxHeader(page, "Reply-To", output);
}

void WriteReceivedSender(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteMailboxHeader(page, "Sender", output);
}

void WriteReceivedTo(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CMimeEntity* message = page.GetMessage()) {
    page.WriteMarkedText(output, GetMarkedHeaderOrResent(*message, "To", "Resent-To"));
  }
}

void WriteReceivedCc(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CMimeEntity* message = page.GetMessage()) {
    page.WriteMarkedText(output, GetMarkedHeaderOrResent(*message, "Cc", "Resent-Cc"));
  }
}

// A missing subject shows the tag's argument, which is template text.
void WriteReceivedSubject(CTemplatePage& page, const CString& tag, CPageOutput& output) {
  if (const CTemplatePage::SavedRow* row = page.GetSavedCurrentRow()) {
    // A saved row marked as having no subject takes the tag argument at once, written raw with
    // output.Write rather than as marked text.
    if (row->shown->noSubject) {
      output.Write(ExtractTagArgument(tag));
      return;
    }
    // A saved subject that cannot be written falls through to the live current message.
    if (page.WriteSavedText(output, *row, row->shown->subject)) return;
  }
  CMimeEntity* message = page.GetCurrentMessage();
  CString marked;
  // marked serves both as GetMarkedSubject's buffer and as the empty fallback when there is no
  // current message, so a missing message also ends in the tag argument.
  const CString& subject = message ? GetMarkedSubject(*message, marked) : marked;
  if (!subject.IsEmpty()) {
    page.WriteMarkedText(output, subject);
  } else {
    output.Write(ExtractTagArgument(tag));
  }
}

// Sizes are unsigned 32-bit counts, as DISPLAY_MAILSIZE shows them.
void WriteReceivedSize(CTemplatePage& page, const CString&, CPageOutput& output) {
  uint32_t size = 0;
  // When GetCurrentSize fails nothing is written, rather than 0.
  if (page.GetCurrentSize(size)) output.WriteNumber(size);
}

void WriteReceivedPartCount(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetPartCount());
}
