#include "base/mail_address.h"

#include <string>

#include "platform/sjis.h"

namespace {

// The text from pos up to the closing character (or the end); pos moves past
// the closing character, or to the end.
CString TakeUntil(const CString& text, int& pos, char closing) {
  int end = text.Find(closing, pos);
  CString part = end < 0 ? text.Mid(pos) : text.Mid(pos, end - pos);
  pos = end < 0 ? text.GetLength() : end + 1;
  return part;
}

// The rest of a quoted string from pos, its quoted pairs undone (\" is
// '"'); pos moves past the closing quote, or to the end. Trail bytes 0x5C
// of double-byte characters are no backslashes.
CString TakeQuoted(const CString& text, int& pos) {
  const char* s = text.c_str();
  const size_t n = size_t(text.GetLength());
  std::string out;
  size_t i = size_t(pos);
  while (i < n && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < n) ++i;
    const size_t length = sjis::CharLength(s, i, n);
    out.append(s + i, length);
    i += length;
  }
  pos = int(i < n ? i + 1 : n);
  return CString(out);
}

}  // namespace

void SplitMailAddress(const char* text, CString& address, CString& name) {
  CString source(text);
  int len = source.GetLength();
  if (len >= 2 && source[0] == '"' && source[len - 1] == '"') source = source.Mid(1, len - 2);

  CString plain;
  // "<>" is the null address of bounces: the sender has no address, and the
  // words beside it are no address either.
  bool nullAddress = false;
  int pos = 0;
  while (pos < source.GetLength()) {
    int mark = source.Mid(pos).FindOneOf("\"<(");
    if (mark < 0) {
      plain += source.Mid(pos);
      break;
    }
    plain += source.Mid(pos, mark);
    char opening = source[pos + mark];
    pos += mark + 1;
    if (opening == '"') {
      plain += TakeQuoted(source, pos);
      continue;
    }
    CString part = TakeUntil(source, pos, opening == '<' ? '>' : ')');
    if (opening == '<' && address.IsEmpty()) {
      CString bare = part;
      bare.Trim();
      nullAddress = bare.IsEmpty();
    }
    if (part.IsEmpty()) continue;
    (opening == '<' ? address : name) = part;
  }

  plain.Trim();
  if (name.IsEmpty()) name = plain;
  if (nullAddress) return;
  if (address.IsEmpty()) address = plain;
  if (name.IsEmpty()) name = address;
  if (address.IsEmpty()) address = name;
}
