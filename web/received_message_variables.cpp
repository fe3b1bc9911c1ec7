#include "web/received_message_variables.h"

#include <cstdint>
#include <vector>

#include "mail/mime/mime_entity.h"
#include "web/message_texts.h"
#include "web/page_output.h"
#include "web/tag_argument.h"
#include "web/template_page.h"

namespace {

// The message's key, else its Message-Id without the angle brackets.
void WriteMessageUid(CTemplatePage& page, const CMimeEntity& message, CPageOutput& output) {
  if (!message.GetKey().IsEmpty()) {
    page.WriteOutsideText(output, message.GetKey());
    return;
  }
  CString id;
  message.GetHeaderValue("Message-Id", id);
  if (!id.IsEmpty() && id[id.GetLength() - 1] == '>') id = id.Left(id.GetLength() - 1);
  if (!id.IsEmpty() && id[0] == '<') id = id.Mid(1);
  page.WriteOutsideText(output, id);
}

}  // namespace

void WriteReceivedSeqNo(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (!page.GetMessageNumber().IsEmpty()) {
    page.WriteOutsideText(output, page.GetMessageNumber());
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
  } else if (CMimeEntity* entry = page.GetListEntry()) {
    WriteMessageUid(page, *entry, output);
  }
}

void WriteReceivedPrevUid(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetPreviousUid());
}

void WriteReceivedNextUid(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetNextUid());
}

void WriteReceivedMailStatus(CTemplatePage& page, const CString&, CPageOutput& output) {
  CMimeEntity* message = page.GetCurrentMessage();
  output.WriteNumber(message ? message->GetReadStatus() : 0);
}

void WriteReceivedPriority(CTemplatePage& page, const CString&, CPageOutput& output) {
  CMimeEntity* message = page.GetCurrentMessage();
  output.WriteNumber(message ? message->GetPriority() : 0);
}

// The message page shows the address beside the name, so that a name alone
// cannot pass for someone else; a list row keeps the name (its address goes
// to RCVMSG_FROMADDRESS).
void WriteReceivedFrom(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CMimeEntity* message = page.GetMessage()) {
    page.WriteMarkedText(output, FormatMailboxList(GetMarkedFromText(*message)));
  } else if (CMimeEntity* entry = page.GetCurrentMessage()) {
    page.WriteMarkedText(output, page.GetSenderName(*entry));
  }
}

void WriteReceivedFromAddress(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CMimeEntity* message = page.GetCurrentMessage()) {
    page.WriteMarkedText(output, page.GetSenderAddress(*message));
  }
}

namespace {

void WriteMailboxHeader(CTemplatePage& page, const char* name, CPageOutput& output) {
  CString value;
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
  CMimeEntity* message = page.GetCurrentMessage();
  CString marked;
  const CString& subject = message ? GetMarkedSubject(*message, marked) : marked;
  if (!subject.IsEmpty()) {
    page.WriteMarkedText(output, subject);
  } else {
    output.Write(ExtractTagArgument(tag));
  }
}

// Sizes are unsigned 32-bit counts, as DISPLAY_MAILSIZE shows them.
void WriteReceivedSize(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CMimeEntity* message = page.GetCurrentMessage()) {
    output.WriteNumber(static_cast<uint32_t>(message->GetSize()));
  }
}

void WriteReceivedPartCount(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetPartCount());
}
