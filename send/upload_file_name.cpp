#include "send/upload_file_name.h"

#include <string>

#include "mail/mime/encoded_file_name.h"

namespace {

// None of these bytes is ever a trail byte, so they go byte by byte.
bool IsDropped(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '"';
}

}  // namespace

CString MakeUploadFileName(const char* name) {
  std::string kept;
  for (const char* p = name ? name : ""; *p; ++p) {
    if (!IsDropped(static_cast<unsigned char>(*p))) kept += *p;
  }
  return MakeEncodedFileName(kept.c_str());
}
