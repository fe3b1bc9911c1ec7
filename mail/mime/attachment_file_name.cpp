#include "mail/mime/attachment_file_name.h"

#include <string>

#include "base/served_cache_name.h"
#include "platform/sjis.h"

namespace {

// Names on disk are UTF-8 and at most 255 bytes; a Shift_JIS byte never takes
// more than three bytes there, and a long name keeps its extension.
constexpr size_t kMaxDiskBytes = 240;
constexpr size_t kMaxExtension = 16;

size_t CharWidth(const std::string& s, size_t i) {
  return sjis::CharLength(s.data(), i, s.size());
}

size_t DiskBytes(const std::string& s, size_t i, size_t width) {
  return (width == 1 && static_cast<unsigned char>(s[i]) < 0x80) ? 1 : 3;
}

std::string LastComponent(const std::string& name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); i += CharWidth(name, i)) {
    const char c = name[i];
    if (c == '\\' || c == '/' || c == ':') start = i + 1;
  }
  return name.substr(start);
}

void ReplaceControlBytes(std::string& name) {
  for (size_t i = 0; i < name.size(); i += CharWidth(name, i)) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) name[i] = '_';
  }
}

// Whole characters from the front of text while they fit the budget.
std::string FittingPrefix(const std::string& text, size_t budget) {
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t width = CharWidth(text, i);
    const size_t bytes = DiskBytes(text, i, width);
    if (used + bytes > budget) break;
    used += bytes;
    i += width;
  }
  return text.substr(0, i);
}

size_t DiskLength(const std::string& text) {
  size_t used = 0;
  for (size_t i = 0; i < text.size(); i += CharWidth(text, i)) {
    used += DiskBytes(text, i, CharWidth(text, i));
  }
  return used;
}

std::string Shorten(const std::string& name) {
  if (DiskLength(name) <= kMaxDiskBytes) return name;
  const size_t dot = sjis::ReverseFindChar(name.data(), name.size(), '.');
  std::string extension;
  if (dot != sjis::npos && dot > 0 && name.size() - dot <= kMaxExtension) {
    extension = name.substr(dot);
  }
  const std::string stem = name.substr(0, name.size() - extension.size());
  return FittingPrefix(stem, kMaxDiskBytes - DiskLength(extension)) + extension;
}

}  // namespace

CString MakeAttachmentFileName(const CString& name) {
  std::string result = LastComponent(name.str());
  if (result.find_first_not_of('.') == std::string::npos) return CString();
  ReplaceControlBytes(result);
  result = Shorten(result);
  if (result.find_first_not_of('.') == std::string::npos) return CString();
  // Last, so shortening cannot bring back a name the server refuses.
  return CString(ServedCacheFileName(result));
}
