#include "web/message_texts.h"

#include "base/mail_address.h"
#include "mail/mime/mime_entity.h"

const CString& GetSubjectText(CMimeEntity& message) {
  CString& text = message.SubjectText();
  if (text.IsEmpty()) message.GetHeaderValue("Subject", text);
  return text;
}

const CString& GetFromText(CMimeEntity& message) {
  CString& text = message.FromText();
  if (text.IsEmpty() && !message.GetHeaderValue("From", text)) {
    message.GetHeaderValue("Resent-From", text);
  }
  return text;
}

const CString& GetFromAddress(CMimeEntity& message) {
  CString& address = message.FromAddress();
  if (address.IsEmpty()) {
    CString name;
    SplitMailAddress(GetFromText(message), address, name);
  }
  return address;
}

CString GetFromName(CMimeEntity& message) {
  CString address, name;
  SplitMailAddress(GetFromText(message), address, name);
  return name;
}

CString GetHeaderOrResent(const CMimeEntity& message, const char* name, const char* resentName) {
  CString value;
  if (!message.GetHeaderValue(name, value)) message.GetHeaderValue(resentName, value);
  return value;
}
