// Header look-ups of CMimeEntity and the values cached from them.
#include <cstring>

#include "mail/mime/header_decoder.h"
#include "mail/mime/mail_date.h"
#include "mail/mime/mime_entity.h"

bool CMimeEntity::GetHeaderValue(const char* name, CString& out) const {
  CString raw(out);
  if (!GetRawHeaderValue(name, raw)) return false;
  DecodeMimeHeader(raw, out);
  return true;
}

const CString& CMimeEntity::GetContentType() {
  if (type_.IsEmpty() && contentTypeField_) contentTypeField_->GetToken(0, type_.str());
  return type_;
}

const CString& CMimeEntity::GetContentSubtype() {
  if (subtype_.IsEmpty() && contentTypeField_) contentTypeField_->GetToken(1, subtype_.str());
  return subtype_;
}

bool CMimeEntity::IsType(const char* type) {
  return GetContentType().CompareNoCase(type) == 0;
}

bool CMimeEntity::IsType(const char* type, const char* subtype) {
  return IsType(type) && GetContentSubtype().CompareNoCase(subtype) == 0;
}

bool CMimeEntity::IsEmbeddedMessage() {
  return contentTypeField_ && IsType("message", "rfc822");
}

const time_t* CMimeEntity::GetDate() {
  if (date_) return date_.get();
  CString text;
  if (!GetHeaderValue("Date", text)) GetHeaderValue("Resent-Date", text);
  time_t time = 0;
  if (text.IsEmpty() || !ParseMailDate(text.c_str(), time)) return nullptr;
  date_.reset(new time_t(time));
  return date_.get();
}

int CMimeEntity::GetReadStatus() {
  if (readState_ == -1) {
    CString status;
    GetHeaderValue("Status", status);
    readState_ = status.CompareNoCase("RO") == 0 ? 1 : 0;
  }
  return readState_;
}

namespace {

// The leading decimal number of text, kept within int range.
long LeadingNumber(const char* text) {
  bool negative = *text == '-';
  if (negative) ++text;
  long n = 0;
  while (*text >= '0' && *text <= '9' && n < 1000000) n = n * 10 + (*text++ - '0');
  return negative ? -n : n;
}

int PriorityFromNumber(long n) {
  if (n < 2) return 1;
  if (n > 4) return 5;
  return static_cast<int>(n);
}

}  // namespace

int CMimeEntity::GetPriority() {
  if (priority_ != -1) return priority_;
  CString value;
  GetHeaderValue("X-Priority", value);
  const char first = value.IsEmpty() ? '\0' : value[0];
  if ((first >= '0' && first <= '9') || first == '-') {
    priority_ = PriorityFromNumber(LeadingNumber(value.c_str()));
    return priority_;
  }
  value.Empty();
  GetHeaderValue("X-Msmail-Priority", value);
  if (value.CompareNoCase("High") == 0) {
    priority_ = 1;
  } else if (value.CompareNoCase("Low") == 0) {
    priority_ = 5;
  } else {
    priority_ = 3;
  }
  return priority_;
}
