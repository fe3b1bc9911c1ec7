/*
 * Gives the subject, sender and header texts that message pages show. Most of them hand on to the
 * list-row text functions, so pages and list files share one computation.
 */
#include "web/message_texts.h"

#include "base/mail_address.h"
#include "base/text_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/list_row_texts.h"

const CString& GetSubjectText(CMimeEntity& message) {
  return GetRowSubjectText(message);
}

const CString& GetFromText(CMimeEntity& message) {
  return GetRowFromText(message);
}

const CString& GetFromAddress(CMimeEntity& message) {
  CString& address = message.FromAddress();
  // The address is kept in the message. It is split out of the From text only while it is still
  // empty, and the name part is thrown away.
  if (address.IsEmpty()) {
    CString name;
    SplitMailAddress(GetFromText(message), address, name);
  }
  return address;
}

CString GetHeaderOrResent(const CMimeEntity& message, const char* name, const char* resentName) {
  CString value;
  // The Resent- form is asked for only when the first lookup fails; with neither header, the
  // result is empty.
  if (!message.GetHeaderValue(name, value)) message.GetHeaderValue(resentName, value);
  return value;
}

const CString& GetMarkedSubject(CMimeEntity& message, CString& marked) {
  return GetRowMarkedSubject(message, marked);
}

CString GetMarkedFromText(CMimeEntity& message) {
  return GetRowMarkedFromText(message);
}

void GetMarkedSender(CMimeEntity& message, CString& address, CString& name) {
  GetRowMarkedSender(message, address, name);
}

CString GetMarkedHeaderOrResent(const CMimeEntity& message, const char* name,
                                const char* resentName) {
  return GetRowMarkedHeaderOrResent(message, name, resentName);
}

CString FormatMailboxList(const CString& list) {
  CStringList items;
  SplitQuotedToList(list, items, ',', true);
  CString shown;
  for (const CString& item : items) {
    CString address, name;
    SplitMailAddress(item, address, name);
    // A separator goes before an item only once something has already been shown.
    if (!shown.IsEmpty()) shown += ", ";
    shown += name;
    if (name != address) shown += " <" + address + ">";
  }
  return shown;
}
