#include "base/content_disposition.h"

#include <cctype>
#include <cstring>

namespace {

bool IsUnsafe(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '/';
}

// Each UTF-8 sequence (or stray byte) of the name as one '_' in ASCII.
std::string AsciiForm(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x80) {
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
      out += '_';
    } else {
      out += IsUnsafe(c) ? '_' : char(c);
    }
  }
  return out;
}

// The ASCII form, or the fallback stem with its extension when its stem (the
// part before the last '.') holds no letter or digit.
std::string PlainName(const std::string& ascii, const std::string& fallbackStem) {
  const size_t dot = ascii.rfind('.');
  const size_t end = dot == std::string::npos ? ascii.size() : dot;
  for (size_t i = 0; i < end; ++i) {
    if (isalnum(static_cast<unsigned char>(ascii[i]))) return ascii;
  }
  return fallbackStem + (dot == std::string::npos ? std::string() : ascii.substr(dot));
}

// The name with the bytes that must never reach a saved file's name as '_'.
std::string SafeName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (IsUnsafe(static_cast<unsigned char>(c))) c = '_';
  }
  return out;
}

}  // namespace

std::string AttachmentDisposition(const std::string& utf8Name, const std::string& fallbackStem) {
  return "attachment; filename=\"" + PlainName(AsciiForm(utf8Name), fallbackStem) +
         "\"; filename*=" + ExtendedParameterValue(SafeName(utf8Name));
}

std::string ExtendedParameterValue(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  // RFC 2231 7 and RFC 5987 attr-char: the bytes that go as they are.
  static const char kMarks[] = "!#$&+-.^_`|~";
  std::string out = "UTF-8''";
  for (char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80 && (isalnum(c) || (c != 0 && std::strchr(kMarks, c)))) {
      out += ch;
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 0x0F]};
    }
  }
  return out;
}
