#include "mail/store/list_row_texts.h"

#include "mail/mime/mime_entity.h"

const CString& GetRowSubjectText(CMimeEntity& message) {
  CString& text = message.SubjectText();
  if (text.IsEmpty()) message.GetHeaderValue("Subject", text);
  return text;
}

const CString& GetRowFromText(CMimeEntity& message) {
  CString& text = message.FromText();
  if (text.IsEmpty() && !message.GetHeaderValue("From", text)) {
    message.GetHeaderValue("Resent-From", text);
  }
  return text;
}
