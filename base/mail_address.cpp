#include "base/mail_address.h"

#include <string>
#include <string_view>

#include "platform/sjis.h"

namespace {

// The text from pos up to the closing character (or the end); pos moves past
// the closing character, or to the end.
std::string_view TakeUntil(std::string_view text, size_t& pos, char closing) {
  const size_t end = sjis::FindChar(text.data(), text.size(), closing, pos);
  const std::string_view part =
      text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  pos = end == std::string_view::npos ? text.size() : end + 1;
  return part;
}

// The rest of a quoted string from pos, its quoted pairs undone (\" is
// '"'), appended to out; pos moves past the closing quote, or to the end.
// Trail bytes 0x5C of double-byte characters are no backslashes.
void TakeQuoted(std::string_view text, size_t& pos, std::string& out) {
  const char* s = text.data();
  const size_t n = text.size();
  size_t i = pos;
  while (i < n && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < n) ++i;
    const size_t length = sjis::CharLength(s, i, n);
    out.append(s + i, length);
    i += length;
  }
  pos = i < n ? i + 1 : n;
}

// The first of '"', '<' or '(' from pos on, stepping over double-byte
// characters; npos when there is none.
size_t FindOpening(std::string_view text, size_t pos) {
  for (size_t i = pos; i < text.size(); i += sjis::CharLength(text.data(), i, text.size())) {
    const char c = text[i];
    if (c == '"' || c == '<' || c == '(') return i;
  }
  return std::string_view::npos;
}

bool IsAllBlank(std::string_view text) {
  CString bare(text.data(), int(text.size()));
  bare.Trim();
  return bare.IsEmpty();
}

}  // namespace

void SplitMailAddress(const char* text, CString& address, CString& name) {
  std::string_view source(text);
  if (source.size() >= 2 && source.front() == '"' && source.back() == '"') {
    source = source.substr(1, source.size() - 2);
  }
  CString plain;
  // "<>" is the null address of bounces: the sender has no address, and the
  // words beside it are no address either.
  bool nullAddress = false;
  size_t pos = 0;
  while (pos < source.size()) {
    const size_t mark = FindOpening(source, pos);
    if (mark == std::string_view::npos) {
      plain.str().append(source.substr(pos));
      break;
    }
    plain.str().append(source.substr(pos, mark - pos));
    const char opening = source[mark];
    pos = mark + 1;
    if (opening == '"') {
      TakeQuoted(source, pos, plain.str());
      continue;
    }
    const std::string_view part = TakeUntil(source, pos, opening == '<' ? '>' : ')');
    if (opening == '<' && address.IsEmpty()) nullAddress = IsAllBlank(part);
    if (part.empty()) continue;
    (opening == '<' ? address : name).str().assign(part);
  }

  plain.Trim();
  if (name.IsEmpty()) name = plain;
  if (nullAddress) return;
  if (address.IsEmpty()) address = plain;
  if (name.IsEmpty()) name = address;
  if (address.IsEmpty()) address = name;
}
