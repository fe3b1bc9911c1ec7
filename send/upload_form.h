// CUploadForm: a compose form posted as multipart/form-data, as its parser
// leaves it: the texts of the send's fields, and the attachments the form
// announces (files it uploads, parts of a forwarded message it ticks), which
// become files only when the send makes them.
#pragma once
#include <cstddef>

#include "platform/cstring.h"
#include "send/pending_attachment.h"

// The form's fields, in the order of their table.
enum class UploadField {
  kNext,
  kError,
  kDigest,
  kUserName,
  kForwardMessage,
  kReferences,
  kPriority,     // slPriority
  kSignature,    // slSignature
  kTo,           // txToAddress
  kCc,           // txCcAddress
  kBcc,          // txBccAddress
  kSubject,      // txSubject
  kBody,         // taMessageBody
  kFile,         // flAttach: an uploaded file
  kForwardPart,  // ckAttach: an attachment of the forwarded message
};

class CUploadForm {
 public:
  CUploadForm();

  // The field a part's name addresses, names compared ignoring ASCII case;
  // false for a name the table does not hold.
  static bool FindField(const char* name, UploadField* field);

  // The text of a field before kFile: its initial value ("~" for not given)
  // until a part of the form gives one.
  const CString& GetValue(UploadField field) const;
  // The content of a part, bytes as posted.
  void SetValue(UploadField field, const char* data, size_t length);
  // An uploaded file: its bytes stay inside the request body.
  void AddFile(const char* data, size_t length, const CString& fileName);
  void AddForwardPart(const char* data, size_t length);

  const PendingAttachments& GetAttachments() const { return m_attachments; }

  // A text field (or a field's name) held a NUL byte: its text would be read
  // cut short, so the form is refused rather than used.
  bool HoldsNul() const { return m_holdsNul; }
  void NoteNul() { m_holdsNul = true; }

 private:
  static constexpr int kTextFields = int(UploadField::kFile);

  CString m_values[kTextFields];
  PendingAttachments m_attachments;
  bool m_holdsNul = false;
};
