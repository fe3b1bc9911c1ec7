/*
 * Builds the parameters that carry an attachment's name. An ASCII name is only quoted; any other
 * name is widened, converted to UTF-8 and wrapped in quotes as a base64 encoded word, and the
 * filename form puts the extended value in front of it.
 */
#include "mail/mime/name_parameters.h"

#include <string>

#include "base/content_disposition.h"
#include "mail/mime/base64.h"
#include "mail/mime/kana_widening.h"
#include "mail/mime/quoted_string.h"
#include "mail/mime/sjis_to_jis.h"
#include "platform/cp932.h"

namespace {

CString EncodedWord(const std::string& utf8) {
  CString base64;
  Base64Encode(utf8.data(), int(utf8.size()), base64);
  return "=?UTF-8?B?" + base64 + "?=";
}

// The name in UTF-8, half-width katakana widened as in every other header.
std::string Utf8Name(const CString& name) {
  // ToFullWidthKana works on a non-const string, so the const name is copied first.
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
  if (HasNonAsciiByte(name))
    text = "filename*=" + CString(ExtendedParameterValue(Utf8Name(name))) + "; ";
  return text + "filename=" + QuotedName(name);
}
