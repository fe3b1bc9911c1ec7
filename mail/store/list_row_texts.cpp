/*
 * Looks up the header texts that a message list row shows, each through a reference that the
 * message keeps, so a text decoded once is reused by later calls. The marked variants first test
 * the kept plain text with SameWhenMarked. They decode the header again, with marks, only when the
 * result could differ.
 */
#include "mail/store/list_row_texts.h"

#include <cstring>

#include "base/mail_address.h"
#include "mail/mime/mime_entity.h"
#include "platform/charset_converter.h"

namespace {

// The decodes with and without marks differ only where the one without has
// a geta mark or a DEL byte: a text with neither is its own marked form.
bool SameWhenMarked(const CString& text) {
  return !strstr(text, kGetaMark) && !strchr(text, 0x7F);
}

}  // namespace

const CString& GetRowSubjectText(CMimeEntity& message) {
  CString& text = message.SubjectText();
  if (text.IsEmpty()) message.GetHeaderValue("Subject", text);
  return text;
}

const CString& GetRowFromText(CMimeEntity& message) {
  CString& text = message.FromText();
  // Resent-From is consulted only when the From lookup returns false, not when From merely decodes
  // to an empty text.
  if (text.IsEmpty() && !message.GetHeaderValue("From", text)) {
    message.GetHeaderValue("Resent-From", text);
  }
  return text;
}

CString GetRowUid(const CMimeEntity& message) {
  if (!message.GetKey().IsEmpty()) return message.GetKey();
  CString id;
  message.GetHeaderValue("Message-Id", id);
  // The brackets are stripped independently: "<a@b>" gives "a@b", and "<a@b" gives "a@b" as well.
  if (!id.IsEmpty() && id[id.GetLength() - 1] == '>') id = id.Left(id.GetLength() - 1);
  if (!id.IsEmpty() && id[0] == '<') id = id.Mid(1);
  return id;
}

const CString& GetRowMarkedSubject(CMimeEntity& message, CString& marked) {
  const CString& text = GetRowSubjectText(message);
  // The returned reference points either into the message or at the caller's marked, so marked
  // must outlive any use of the result.
  if (SameWhenMarked(text)) return text;
  message.GetMarkedHeaderValue("Subject", marked);
  return marked;
}

CString GetRowMarkedHeaderOrResent(const CMimeEntity& message, const char* name,
                                   const char* resentName) {
  CString value;
  if (!message.GetMarkedHeaderValue(name, value)) message.GetMarkedHeaderValue(resentName, value);
  return value;
}

CString GetRowMarkedFromText(CMimeEntity& message) {
  const CString& text = GetRowFromText(message);
  if (SameWhenMarked(text)) return text;
  return GetRowMarkedHeaderOrResent(message, "From", "Resent-From");
}

void GetRowMarkedSender(CMimeEntity& message, CString& address, CString& name) {
  const CString& text = GetRowFromText(message);
  if (SameWhenMarked(text)) {
    SplitMailAddress(text, address, name);
  } else {
    SplitMailAddress(GetRowMarkedHeaderOrResent(message, "From", "Resent-From"), address, name);
  }
}
