// Which parts of a message are attachments, their file names and where their
// decoded files are kept.
#include <string>

#include "mail/mime/attachment_file_name.h"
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

const CString& CMimeEntity::GetAttachmentName() {
  if (!attachmentFileName_.IsEmpty()) return attachmentFileName_;
  std::string candidate;
  if (CMailHeaderField* disposition = FindHeader("Content-Disposition")) {
    disposition->GetParameter("filename", candidate);
  }
  if (candidate.empty() && contentTypeField_) contentTypeField_->GetParameter("name", candidate);
  CString name(candidate);
  if (name.IsEmpty()) GetRawHeaderValue("Content-Description", name);
  if (!name.IsEmpty()) {
    CString decoded;
    DecodeMimeHeader(name, decoded);
    name = MakeAttachmentFileName(decoded);
  }
  attachmentFileName_ = name.IsEmpty() ? DefaultAttachmentName() : name;
  return attachmentFileName_;
}

// Multiparts and embedded messages are containers; text is shown inline unless
// its disposition says attachment; every other type may be an attachment.
bool CMimeEntity::IsAttachmentCandidate() {
  if (!contentTypeField_ || IsType("multipart") || IsEmbeddedMessage()) return false;
  if (!IsType("text")) return true;
  CMailHeaderField* disposition = FindHeader("Content-Disposition");
  std::string unused;
  return disposition && disposition->GetParameter("attachment", unused);
}

bool CMimeEntity::SetCacheLocation(const CFolderLocation& location) {
  FinishParse();
  cacheLocation_ = location;
  bool attachment = false;
  if (IsAttachmentCandidate()) {
    CString encoding;
    if (GetRawHeaderValue("Content-Transfer-Encoding", encoding) ||
        IsType("application", "mac-binhex40")) {
      GetAttachmentName();
      attachment = true;
    }
  }
  if (multipart_) {
    for (size_t i = 0; i < parts_.size(); ++i) {
      const CFolderLocation partLocation =
          CFolderLocation::Join(location, CString(std::to_string(i + 1)));
      if (parts_[i]->SetCacheLocation(partLocation)) attachment = true;
    }
  }
  return attachment;
}
