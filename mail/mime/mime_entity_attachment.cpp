// Which parts of a message are attachments, their file names and where their
// decoded files are kept.
#include <string>

#include "mail/mime/attachment_file_name.h"
#include "mail/mime/extended_parameter.h"
#include "mail/mime/header_decoder.h"
#include "mail/mime/mime_entity.h"

// Without a usable name the type decides. A part sent as an attachment with an
// image type we cannot show also gets a name: shown inline it would be bytes.
CString CMimeEntity::DefaultAttachmentName() {
  if (IsType("text")) return IsType("text", "html") ? "attach.htm" : "attach.txt";
  if (IsType("image")) {
    if (IsType("image", "jpeg")) return "attach.jpg";
    if (IsType("image", "gif")) return "attach.gif";
    if (IsType("image", "png") || IsType("image", "x-png") || IsType("image", "x.png")) {
      return "attach.png";
    }
  }
  return "attach.dat";
}

// An RFC 2231 name is already Shift_JIS; it passes the same gate as the others.
bool CMimeEntity::GetExtendedAttachmentName(CString& name) {
  std::string candidate;
  CMailHeaderField* disposition = FindHeader("Content-Disposition");
  CMailHeaderField* type = GetContentTypeField();
  if (!(disposition && GetExtendedParameter(*disposition, "filename", candidate)) &&
      !(type && GetExtendedParameter(*type, "name", candidate))) {
    return false;
  }
  name = MakeAttachmentFileName(CString(candidate));
  return true;
}

const CString& CMimeEntity::GetAttachmentName() {
  if (!m_attachmentFileName.IsEmpty()) return m_attachmentFileName;
  CString extended;
  if (GetExtendedAttachmentName(extended)) {
    m_attachmentFileName = extended.IsEmpty() ? DefaultAttachmentName() : extended;
    return m_attachmentFileName;
  }
  std::string candidate;
  if (CMailHeaderField* disposition = FindHeader("Content-Disposition")) {
    disposition->GetParameter("filename", candidate);
  }
  CMailHeaderField* type = GetContentTypeField();
  if (candidate.empty() && type) type->GetParameter("name", candidate);
  CString name(candidate);
  if (name.IsEmpty()) GetRawHeaderValue("Content-Description", name);
  if (!name.IsEmpty()) {
    CString decoded;
    DecodeMimeHeader(name, decoded);
    name = MakeAttachmentFileName(decoded);
  }
  m_attachmentFileName = name.IsEmpty() ? DefaultAttachmentName() : name;
  return m_attachmentFileName;
}

// Multiparts and embedded messages are containers; text is shown inline unless
// its disposition says attachment; every other type is an attachment. A part
// without a usable Content-Type is plain text, and a missing transfer encoding
// is 7bit: neither changes what type and disposition decide.
bool CMimeEntity::IsAttachmentCandidate() {
  if (GetContentTypeField()) {
    if (IsType("multipart") || IsEmbeddedMessage()) return false;
    // An empty type is no type: plain text, as without the field.
    if (!GetContentType().IsEmpty() && !IsType("text")) return true;
  }
  CMailHeaderField* disposition = FindHeader("Content-Disposition");
  std::string unused;
  return disposition && disposition->GetParameter("attachment", unused);
}

bool CMimeEntity::SetCacheLocation(const CFolderLocation& location) {
  FinishParse();
  m_cacheLocation = location;
  bool attachment = false;
  if (IsAttachmentCandidate()) {
    GetAttachmentName();
    attachment = true;
  }
  if (m_multipart) {
    for (size_t i = 0; i < m_parts.size(); ++i) {
      const CFolderLocation partLocation =
          CFolderLocation::Join(location, CString(std::to_string(i + 1)));
      if (m_parts[i]->SetCacheLocation(partLocation)) attachment = true;
    }
  }
  return attachment;
}
