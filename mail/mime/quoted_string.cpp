/*
 * Builds a header quoted string by walking the text one Shift_JIS character at a time, escaping
 * only single-byte quotes and backslashes.
 */
#include "mail/mime/quoted_string.h"

#include <string>

#include "platform/sjis.h"

CString QuoteString(const CString& text) {
  const std::string& in = text.str();
  std::string out = "\"";
  for (size_t i = 0; i < in.size();) {
    size_t n = sjis::CharLength(in.data(), i, in.size());
    if (n == 1 && (in[i] == '"' || in[i] == '\\')) out += '\\';
    out.append(in, i, n);
    i += n;
  }
  out += '"';
  return CString(std::move(out));
}
