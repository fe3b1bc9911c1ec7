/*
 * Writes the header block of an outgoing message through one field writer. WriteMessageHeaders
 * emits each field in a fixed order, and every field (priority, thread, extra and attachment
 * fields included) goes through WriteHeaderField. WriteHeaderField formats the value printf-style
 * and blanks control bytes in both the name and the value. It then folds the field as encoded text
 * when the value has a non-ASCII byte, widening half-width kana first, or as plain text otherwise.
 * JoinAddressList rebuilds address lists entry by entry before they are written.
 */
#include "mail/mime/message_headers.h"

#include <cstdarg>

#include "base/date_header.h"
#include "base/path_utils.h"
#include "base/text_utils.h"
#include "mail/mime/header_encoding.h"
#include "mail/mime/kana_widening.h"
#include "mail/mime/mailbox_text.h"
#include "mail/mime/message_id.h"
#include "mail/mime/sjis_to_jis.h"

namespace {

const char kMailerName[] = "Quorvane";
const char kMailerVersion[] = "Version 1.0 pl 2";

void WritePriority(int priority, COutputFilter* out) {
  // Zero writes neither priority field.
  if (priority == 0) return;
  // A priority outside 1 to 5 is written as 3: for example, 7 gives X-Priority 3 and, being
  // neither 1 nor 5, the word Normal.
  WriteHeaderField(out, "X-Priority", "%d", priority >= 1 && priority <= 5 ? priority : 3);
  const char* word = priority == 1 ? "High" : priority == 5 ? "Low" : "Normal";
  WriteHeaderField(out, "X-Msmail-Priority", "%s", word);
}

void WriteExtraLines(const CStringList& lines, COutputFilter* out) {
  for (const CString& line : lines) {
    int colon = line.Find(':');
    // The name is everything before the first colon and the value everything after it, leading
    // blank included, so "X-A: b" gives the name "X-A" and the value " b".
    if (colon < 0) continue;
    // The value goes in as an argument of "%s", so a '%' in the line is never read as a format.
    WriteHeaderField(out, line.Left(colon), "%s", line.Mid(colon + 1).c_str());
  }
}

// The answered message in In-Reply-To, and the thread up to it in
// References.
void WriteThreadFields(const CString& references, COutputFilter* out) {
  const std::vector<CString> ids = ParseMessageIds(references);
  if (ids.empty()) return;
  CString thread;
  for (const CString& id : ids) {
    if (!thread.IsEmpty()) thread += ' ';
    thread += id;
  }
  // Given "<a@x> <b@y>", In-Reply-To gets <b@y> and References gets both ids joined by a blank.
  WriteHeaderField(out, "In-Reply-To", "%s", ids.back().c_str());
  WriteHeaderField(out, "References", "%s", thread.c_str());
}

// "a.txt; b.doc;": each name's file-name part followed by ';'.
CString AttachmentNames(const CStringList& names) {
  CString text;
  for (const CString& name : names) {
    if (!text.IsEmpty()) text += ' ';
    text += GetFileNamePart(name);
    text += ';';
  }
  return text;
}

// The sender: the full name, when there is one, with the address.
CString SenderText(const OutgoingMessage& message) {
  return FormatMailbox(message.fullName, message.sender);
}

}  // namespace

void WriteHeaderField(COutputFilter* out, const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString value;
  value.FormatV(format, args);
  va_end(args);
  CString fieldName(name);
  BlankControlBytes(fieldName);
  BlankControlBytes(value);
  CString field;
  // Only a value with a non-ASCII byte is widened and encoded; an ASCII value passes to plain
  // folding unchanged.
  if (HasNonAsciiByte(value)) {
    ToFullWidthKana(value);
    FoldEncodedHeader(field, fieldName, value);
  } else {
    FoldPlainHeader(field, fieldName, value);
  }
  out->WriteBytes(field.c_str(), field.GetLength());
}

void JoinAddressList(const CStringList& list, CString& result) {
  // The result is emptied first, so WriteMessageHeaders can reuse one CString for Reply-To, To and
  // Cc.
  result.Empty();
  for (const CString& entry : list) {
    if (!result.IsEmpty()) result += ", ";
    result += FormatAddressEntry(entry);
  }
}

void WriteMessageHeaders(const OutgoingMessage& message, const CStringList& extraLines, time_t now,
                         COutputFilter* out) {
  WriteHeaderField(out, "From", "%s", SenderText(message).c_str());
  // The date comes from the caller's now, not from the clock.
  WriteHeaderField(out, "Date", "%s", FormatDateHeader(now).c_str());
  if (!message.messageId.IsEmpty())
    WriteHeaderField(out, "Message-ID", "%s", message.messageId.c_str());
  CString list;
  if (!message.replyTo.IsEmpty()) {
    CStringList replyTo;
    // Reply-To is held as one text, so it is split at ',' into entries before being rebuilt like
    // To and Cc.
    SplitQuotedToList(message.replyTo, replyTo, ',', true);
    JoinAddressList(replyTo, list);
    WriteHeaderField(out, "Reply-To", "%s", list.c_str());
  }
  if (!message.to.IsEmpty()) {
    JoinAddressList(message.to, list);
    WriteHeaderField(out, "To", "%s", list.c_str());
  }
  if (!message.cc.IsEmpty()) {
    JoinAddressList(message.cc, list);
    WriteHeaderField(out, "Cc", "%s", list.c_str());
  }
  if (!message.subject.IsEmpty()) WriteHeaderField(out, "Subject", "%s", message.subject.c_str());
  WriteHeaderField(out, "Mime-Version", "%s", "1.0");
  WriteHeaderField(out, "X-Mailer", "%s [%s]", kMailerName, kMailerVersion);
  WritePriority(message.priority, out);
  // References text without a valid id writes neither thread field.
  WriteThreadFields(message.references, out);
  WriteExtraLines(extraLines, out);
  if (!message.names.IsEmpty())
    WriteHeaderField(out, "X-Attachments", "%s", AttachmentNames(message.names).c_str());
}
