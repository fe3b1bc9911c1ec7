// libFuzzer target for the multipart upload parser: the first line is the
// request's Content-Type, the rest the posted body, exactly as long as the
// request said (no NUL after it), read into a compose form.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "mail/mime/header_field.h"
#include "send/upload_form.h"
#include "send/upload_form_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const char* lf = static_cast<const char*>(std::memchr(text, '\n', size));
  if (!lf) return 0;
  CMailHeaderField contentType("Content-Type", std::string(text, lf));
  std::string boundary;
  if (!contentType.GetParameter("boundary", boundary) || boundary.empty()) return 0;
  const char* body = lf + 1;
  CUploadForm form;
  ParseMultipartForm(boundary, body, size - size_t(body - text), form);
  size_t sum = 0;
  for (int f = 0; f < int(UploadField::kFile); ++f)
    sum += form.GetValue(UploadField(f)).GetLength();
  for (const PendingAttachment& file : form.GetAttachments()) {
    // The spans must lie inside the body.
    if (file.length && (file.data < body || file.data + file.length > text + size))
      __builtin_trap();
    sum += file.text.GetLength();
  }
  return sum == size_t(-1);
}
