/*
 * Holds what the parser takes from a posted compose form. The constructor gives each text field
 * its initial value, the parser files each part through FindField and then SetValue, AddFile or
 * AddForwardPart, and any NUL byte sets the flag the caller checks before using the form.
 */
#include "send/upload_form.h"

#include <cstring>
#include <string>

#include "platform/sjis.h"

namespace {

struct FieldRow {
  const char* name;
  const char* initial;
};

// Indexed by UploadField.
constexpr FieldRow kFields[] = {
    {"Next", "~"},           {"Error", "back.kpx"}, {"Digest", "~"},       {"UserName", "~"},
    {"ForwardMessage", "~"}, {"References", "~"},   {"slPriority", "0"},   {"slSignature", "-1"},
    {"txToAddress", "~"},    {"txCcAddress", "~"},  {"txBccAddress", "~"}, {"txSubject", "~"},
    {"taMessageBody", "~"},  {"flAttach", ""},      {"ckAttach", ""},
};

}  // namespace

CUploadForm::CUploadForm() {
  // Only the rows before flAttach have a text slot, so the two attachment rows' initial values are
  // never used.
  for (int i = 0; i < kTextFields; ++i) m_values[i] = kFields[i].initial;
}

bool CUploadForm::FindField(const char* name, UploadField* field) {
  const size_t length = std::strlen(name);
  for (size_t i = 0; i < std::size(kFields); ++i) {
    if (sjis::CompareNoCase(name, length, kFields[i].name, std::strlen(kFields[i].name)) == 0) {
      *field = UploadField(i);
      return true;
    }
  }
  return false;
}

const CString& CUploadForm::GetValue(UploadField field) const {
  static const CString none;
  // kFile and kForwardPart keep no text, so they read as one shared empty string.
  return int(field) < kTextFields ? m_values[int(field)] : none;
}

void CUploadForm::SetValue(UploadField field, const char* data, size_t length) {
  if (std::memchr(data, '\0', length)) m_holdsNul = true;
  if (int(field) < kTextFields) m_values[int(field)] = CString(std::string(data, length));
}

void CUploadForm::AddFile(const char* data, size_t length, const CString& fileName) {
  PendingAttachment file;
  file.source = PendingAttachment::Source::kUpload;
  file.data = data;
  file.length = length;
  // Only a pointer into the request body is kept, so the body must outlive the form's attachments.
  file.text = fileName;
  m_attachments.push_back(file);
}

// The value is a text: what follows a NUL byte is no part of it.
void CUploadForm::AddForwardPart(const char* data, size_t length) {
  if (std::memchr(data, '\0', length)) m_holdsNul = true;
  PendingAttachment part;
  part.source = PendingAttachment::Source::kForwardPart;
  // strnlen stops at the first NUL: "a\0b" gives "a", while the flag set above lets the caller
  // refuse the form.
  part.text = CString(std::string(data, strnlen(data, length)));
  m_attachments.push_back(part);
}
