#include "web/message_texts.h"

#include <cstring>

#include "base/mail_address.h"
#include "base/text_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/list_row_texts.h"
#include "platform/charset_converter.h"

namespace {

// The decodes with and without marks differ only where the one without has
// a geta mark or a DEL byte: a text with neither is its own marked form.
bool SameWhenMarked(const CString& text) {
  return !strstr(text, kGetaMark) && !strchr(text, 0x7F);
}

}  // namespace

const CString& GetSubjectText(CMimeEntity& message) {
  return GetRowSubjectText(message);
}

const CString& GetFromText(CMimeEntity& message) {
  return GetRowFromText(message);
}

const CString& GetFromAddress(CMimeEntity& message) {
  CString& address = message.FromAddress();
  if (address.IsEmpty()) {
    CString name;
    SplitMailAddress(GetFromText(message), address, name);
  }
  return address;
}

CString GetHeaderOrResent(const CMimeEntity& message, const char* name, const char* resentName) {
  CString value;
  if (!message.GetHeaderValue(name, value)) message.GetHeaderValue(resentName, value);
  return value;
}

const CString& GetMarkedSubject(CMimeEntity& message, CString& marked) {
  const CString& text = GetSubjectText(message);
  if (SameWhenMarked(text)) return text;
  message.GetMarkedHeaderValue("Subject", marked);
  return marked;
}

CString GetMarkedFromText(CMimeEntity& message) {
  const CString& text = GetFromText(message);
  if (SameWhenMarked(text)) return text;
  return GetMarkedHeaderOrResent(message, "From", "Resent-From");
}

void GetMarkedSender(CMimeEntity& message, CString& address, CString& name) {
  const CString& text = GetFromText(message);
  if (SameWhenMarked(text)) {
    SplitMailAddress(text, address, name);
  } else {
    SplitMailAddress(GetMarkedHeaderOrResent(message, "From", "Resent-From"), address, name);
  }
}

CString GetMarkedHeaderOrResent(const CMimeEntity& message, const char* name,
                                const char* resentName) {
  CString value;
  if (!message.GetMarkedHeaderValue(name, value)) message.GetMarkedHeaderValue(resentName, value);
  return value;
}

CString FormatMailboxList(const CString& list) {
  CStringList items;
  SplitQuotedToList(list, items, ',', true);
  CString shown;
  for (const CString& item : items) {
    CString address, name;
    SplitMailAddress(item, address, name);
    if (!shown.IsEmpty()) shown += ", ";
    shown += name;
    if (name != address) shown += " <" + address + ">";
  }
  return shown;
}
