#include "receive/download_file_name.h"

#include "mail/mime/mime_entity.h"
#include "platform/sjis.h"
#include "web/message_texts.h"

namespace {

// Bytes of the subject kept: 120 code page 932 bytes are at most 180 bytes
// of UTF-8, under the 255 that file systems allow with room to spare.
constexpr size_t kMaxSubjectBytes = 120;

}  // namespace

CString DownloadFileName(CMimeEntity& message) {
  CString subject = GetSubjectText(message);
  subject.Trim();
  const std::string& text = subject.str();
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + sjis::CharLength(text.data(), end, text.size());
    if (next > kMaxSubjectBytes) break;
    end = next;
  }
  std::string name = text.substr(0, end);
  if (name.empty()) name = "message";
  return CString(name + ".eml");
}
