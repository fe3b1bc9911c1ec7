/*
 * Builds a message's header fields and body lines from lines fed in order. While in the header,
 * each line starts a field, continues the pending one, or ends the header. The pending field joins
 * the list only when the next field starts or the header ends. Packed fields become objects on
 * first access, ahead of any field added after them.
 */
#include "mail/mime/mail_message.h"

#include <cstring>
#include <new>

#include "mail/mime/packed_header.h"
#include "platform/sjis.h"

CMailMessage::CMailMessage() : m_inHeader(true), m_borrowLines(false) {}

CMailMessage::~CMailMessage() = default;

void CMailMessage::CommitCurrentField() {
  // Unpacking first keeps the packed fields ahead of the one committed here.
  if (m_packedFields) UnpackFields();
  if (m_currentField) m_headerFields.push_back(std::move(m_currentField));
}

void CMailMessage::KeepLine(CLineList& lines, const char* line, size_t length) {
  if (m_borrowLines) {
    lines.AddBorrowed(line, length);
  } else {
    lines.Add(line, length);
  }
}

namespace {

// A field name (printable ASCII, blanks only before its colon), a folded line,
// or the "From " line a mailbox file puts first. Anything else where a field
// should be is text: the header ended without its blank line.
bool IsHeaderLine(const char* line, size_t length) {
  // Checked first, so a folded line counts even without a colon.
  if (line[0] == '\t' || line[0] == ' ') return true;
  if (length >= 5 && std::memcmp(line, "From ", 5) == 0) return true;
  // Example: "Subject : x" scans the name, skips the blank and finds the colon; "Subject x:" stops
  // at 'x', so it is text.
  size_t i = 0;
  while (i < length && line[i] > ' ' && line[i] < 0x7f && line[i] != ':') ++i;
  while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i < length && line[i] == ':';
}

}  // namespace

void CMailMessage::AddLine(const char* line, size_t length) {
  if (!m_inHeader || !AddHeaderLine(line, length)) KeepLine(m_bodyLines, line, length);
}

bool CMailMessage::AddHeaderLine(const char* line, size_t length) {
  // The blank line is consumed, not kept as a body line.
  if (length == 0) {
    EndHeader();
    return true;
  }
  // The header is ended before returning false, so the caller's body line follows a committed
  // header.
  if (!IsHeaderLine(line, length)) {
    EndHeader();
    return false;
  }
  if (line[0] == '\t' || line[0] == ' ') {
    // The first blank is cut off; a fold before any field is ignored.
    if (m_currentField) m_currentField->AppendContinuation(line + 1, length - 1);
    return true;
  }
  CommitCurrentField();
  const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
  // Only a "From " line with no colon gets here; it makes no field.
  if (!colon) return true;
  const char* nameEnd = colon;
  while (nameEnd > line && (nameEnd[-1] == ' ' || nameEnd[-1] == '\t')) --nameEnd;
  const char* value = colon + 1;
  const char* end = line + length;
  while (value < end && (*value == ' ' || *value == '\t')) ++value;
  // With nothrow, a failed allocation leaves no pending field, and its folds are then skipped.
  m_currentField.reset(new (std::nothrow)
                           CMailHeaderField(std::string(line, nameEnd), std::string(value, end)));
  return true;
}

void CMailMessage::EndHeader() {
  CommitCurrentField();
  m_inHeader = false;
}

CMailHeaderField* CMailMessage::FindHeader(const char* name) const {
  const size_t length = std::strlen(name);
  for (const auto& field : HeaderFields()) {
    const std::string& fieldName = field->GetName();
    if (sjis::CompareNoCase(fieldName.data(), fieldName.size(), name, length) == 0) {
      return field.get();
    }
  }
  return nullptr;
}

bool CMailMessage::GetRawHeaderValue(const char* name, CString& out) const {
  CMailHeaderField* field = FindHeader(name);
  if (!field) return false;
  field->GetValue(out);
  // Also false when the field exists but out stays empty.
  return !out.IsEmpty();
}

void CMailMessage::AddHeaderField(const std::string& name, const std::string& value) {
  if (m_packedFields) UnpackFields();
  m_headerFields.push_back(std::make_unique<CMailHeaderField>(name, value));
}

void CMailMessage::SetPackedHeader(std::shared_ptr<const std::string> packed, size_t offset,
                                   int count) {
  EndHeader();
  // With a zero count no text is kept, so nothing is unpacked later.
  m_packedFields = count > 0 ? std::move(packed) : nullptr;
  m_packedOffset = offset;
  m_packedCount = count;
}

void CMailMessage::UnpackFields() const {
  // Taking the text out first marks the fields as unpacked; the local pointer keeps the text alive
  // while it is read.
  std::shared_ptr<const std::string> packed = std::move(m_packedFields);
  m_packedFields = nullptr;
  CPackedReader reader(*packed, m_packedOffset);
  m_headerFields.reserve(m_headerFields.size() + size_t(m_packedCount));
  std::string_view name, value;
  // Each field is a name then its value; if the text runs out early, the fields read so far stay.
  for (int i = 0; i < m_packedCount && reader.Next(name) && reader.Next(value); ++i) {
    m_headerFields.push_back(
        std::make_unique<CMailHeaderField>(std::string(name), std::string(value)));
  }
}
