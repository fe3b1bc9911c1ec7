#include "mail/mime/name_parameters.h"

#include <cstring>
#include <string>

#include "mail/mime/base64.h"
#include "mail/mime/kana_widening.h"
#include "mail/mime/quoted_string.h"
#include "mail/mime/sjis_to_jis.h"
#include "platform/cp932.h"

namespace {

// RFC 2231 7: the bytes an extended value may hold as they are.
bool IsAttributeChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && c < 0x80 && std::strchr("!#$&+-.^_`|~", c) != nullptr);
}

CString ExtendedValue(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string value = "UTF-8''";
  for (unsigned char c : utf8) {
    if (IsAttributeChar(c)) {
      value += char(c);
    } else {
      value += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return CString(value);
}

CString EncodedWord(const std::string& utf8) {
  CString base64;
  Base64Encode(utf8.data(), int(utf8.size()), base64);
  return "=?UTF-8?B?" + base64 + "?=";
}

// The name in UTF-8, half-width katakana widened as in every other header.
std::string Utf8Name(const CString& name) {
  CString wide = name;
  ToFullWidthKana(wide);
  return cp932::ToUtf8(wide.str());
}

// The quoted text of either parameter.
CString QuotedName(const CString& name) {
  if (!HasNonAsciiByte(name)) return QuoteString(name);
  return "\"" + EncodedWord(Utf8Name(name)) + "\"";
}

}  // namespace

CString NameParameter(const CString& name) {
  return "name=" + QuotedName(name);
}

CString FileNameParameters(const CString& name) {
  CString text;
  if (HasNonAsciiByte(name)) text = "filename*=" + ExtendedValue(Utf8Name(name)) + "; ";
  return text + "filename=" + QuotedName(name);
}
