// Header look-ups of CMimeEntity and the values cached from them.
#include <cstring>

#include "mail/mime/header_decoder.h"
#include "mail/mime/header_field.h"
#include "mail/mime/mail_date.h"
#include "mail/mime/mime_entity.h"
#include "platform/decimal.h"

namespace {

// Decoded with its folds in place (the TABs the segments are joined by), so
// that the decoder drops the fold between two encoded words; then every fold
// and every TAB reads as one blank, as unfolding leaves it.
bool DecodeHeaderValue(const CMimeEntity& entity, const char* name, CString& out, Unmappable how) {
  // Whatever out already holds is decoded in front of the field's stored value, so a caller passes
  // an empty out unless it wants that text as a prefix. A missing field or an empty stored value
  // answers false before out is touched.
  const CMailHeaderField* field = entity.FindHeader(name);
  if (!field || field->GetStoredValue().empty()) return false;
  CString decoded;
  DecodeMimeHeader(CString(out.str() + field->GetStoredValue()), decoded, how);
  // Only now is out emptied, after its old text has gone into the decoded value, and the unfolded
  // result replaces it.
  out.Empty();
  AppendUnfolded(decoded.str(), out.str());
  return true;
}

}  // namespace

bool CMimeEntity::GetHeaderValue(const char* name, CString& out) const {
  return DecodeHeaderValue(*this, name, out, Unmappable::kGeta);
}

bool CMimeEntity::GetMarkedHeaderValue(const char* name, CString& out) const {
  return DecodeHeaderValue(*this, name, out, Unmappable::kMarkedCharRef);
}

// The first token of the field is cached in m_type. While m_type stays empty (no field, or an
// empty token), each call looks the field up again.
const CString& CMimeEntity::GetContentType() {
  CMailHeaderField* field = m_type.IsEmpty() ? GetContentTypeField() : nullptr;
  if (field) field->GetToken(0, m_type.str());
  return m_type;
}

const CString& CMimeEntity::GetContentSubtype() {
  CMailHeaderField* field = m_subtype.IsEmpty() ? GetContentTypeField() : nullptr;
  if (field) field->GetToken(1, m_subtype.str());
  return m_subtype;
}

// Comparison ignores case. Without a Content-Type field the type is empty, so IsType("text")
// answers false here even though other code reads such a part as plain text.
bool CMimeEntity::IsType(const char* type) {
  return GetContentType().CompareNoCase(type) == 0;
}

bool CMimeEntity::IsType(const char* type, const char* subtype) {
  return IsType(type) && GetContentSubtype().CompareNoCase(subtype) == 0;
}

// The field is checked first, so a part without Content-Type is never taken for message/rfc822.
bool CMimeEntity::IsEmbeddedMessage() {
  return GetContentTypeField() && IsType("message", "rfc822");
}

// Resent-Date is read only when Date is missing or empty; text is still empty then, so nothing is
// prefixed. Only a successful parse sets m_dateState.
const time_t* CMimeEntity::GetDate() {
  if (m_dateState != 0) return m_dateState > 0 ? &m_date : nullptr;
  CString text;
  if (!GetHeaderValue("Date", text)) GetHeaderValue("Resent-Date", text);
  time_t time = 0;
  if (text.IsEmpty() || !ParseMailDate(text.c_str(), time)) return nullptr;
  m_date = time;
  m_dateState = 1;
  return &m_date;
}

// A null date stores state -1, so GetDate answers null without reading the header.
void CMimeEntity::SetDate(const time_t* date) {
  m_date = date ? *date : 0;
  m_dateState = date ? 1 : -1;
}

int CMimeEntity::GetReadStatus() {
  // A Status value kept from a summary stands in for reading the header.
  if (m_readState == -1 && m_statusFieldValue != -1) m_readState = m_statusFieldValue;
  if (m_readState == -1) {
    CString status;
    GetHeaderValue("Status", status);
    // Only "RO" (any case) counts as read: "Status: RO" gives 1, while "Status: R" or no field
    // gives 0.
    m_readState = status.CompareNoCase("RO") == 0 ? 1 : 0;
  }
  return m_readState;
}

namespace {

// Clamps to 1..5: 0 or -3 gives 1, 7 gives 5, 3 stays 3.
int PriorityFromNumber(int64_t n) {
  if (n < 2) return 1;
  if (n > 4) return 5;
  return static_cast<int>(n);
}

}  // namespace

int CMimeEntity::GetPriority() {
  // -1 means not computed yet; SetPriority can fill it in from a list file.
  if (m_priority != -1) return m_priority;
  CString value;
  GetHeaderValue("X-Priority", value);
  const char first = value.IsEmpty() ? '\0' : value[0];
  // A value starting with a digit or minus is taken as a number, for example "9" gives 5.
  if ((first >= '0' && first <= '9') || first == '-') {
    m_priority = PriorityFromNumber(decimal::ToInt64(value.c_str()));
    return m_priority;
  }
  // Emptied so the X-Priority text is not decoded in front of this value.
  value.Empty();
  GetHeaderValue("X-Msmail-Priority", value);
  // "High" gives 1 and "Low" gives 5. Anything else, or a missing field, gives 3.
  if (value.CompareNoCase("High") == 0) {
    m_priority = 1;
  } else if (value.CompareNoCase("Low") == 0) {
    m_priority = 5;
  } else {
    m_priority = 3;
  }
  return m_priority;
}
