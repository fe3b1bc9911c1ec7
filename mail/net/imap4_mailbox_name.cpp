#include "mail/net/imap4_mailbox_name.h"

#include <cstring>
#include <vector>

#include "mail/mime/mutf7_filters.h"
#include "mail/store/mailbox_name.h"
#include "platform/sjis.h"

namespace {

bool IsModifiedBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == ',';
}

// Printable US-ASCII with every '&' opening a run closed by '-'.
bool IsWellFormedMutf7(const CString& text) {
  const std::string& s = text.str();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] < 0x20 || s[i] > 0x7E) return false;
    if (s[i] != '&') continue;
    size_t j = i + 1;
    while (j < s.size() && IsModifiedBase64Char(s[j])) ++j;
    if (j >= s.size() || s[j] != '-') return false;
    i = j;
  }
  return true;
}

// A wire form that does not come back from its own decoding.
bool DecodesLossily(const CString& wire) {
  return EncodeMailboxNameMutf7(DecodeMailboxNameMutf7(wire)) != wire;
}

std::vector<CString> SplitLevels(const char* name) {
  std::vector<CString> levels;
  const size_t length = std::strlen(name);
  size_t start = 0;
  for (;;) {
    size_t slash = sjis::FindChar(name, length, '/', start);
    if (slash == sjis::npos) break;
    levels.emplace_back(std::string(name + start, slash - start));
    start = slash + 1;
  }
  levels.emplace_back(std::string(name + start, length - start));
  return levels;
}

bool HoldsChar(const CString& text, char c) {
  return sjis::FindChar(text.c_str(), size_t(text.GetLength()), c) != sjis::npos;
}

CString EncodeLevel(const CString& level) {
  // A level shown in its wire form goes back as it is.
  if (IsWellFormedMutf7(level) && DecodesLossily(level)) return level;
  return EncodeMailboxNameMutf7(level);
}

CString DecodeLevel(const CString& wire) {
  return DecodesLossily(wire) ? wire : DecodeMailboxNameMutf7(wire);
}

}  // namespace

bool EncodeImapMailboxName(const char* name, char delimiter, CString& wire) {
  if (!name) return false;
  if (CString(name).CompareNoCase("inbox") == 0) {
    wire = name;
    return true;
  }
  const char separator = delimiter ? delimiter : '/';
  CString out;
  bool first = true;
  for (const CString& level : SplitLevels(name)) {
    if (separator != '/' && HoldsChar(level, separator)) return false;
    if (!first) out += separator;
    out += EncodeLevel(level);
    first = false;
  }
  wire = out;
  return true;
}

bool DecodeImapMailboxName(const std::string& wire, char delimiter, CString& name) {
  const char separator = delimiter ? delimiter : '/';
  CString out;
  size_t start = 0;
  for (;;) {
    size_t end = wire.find(separator, start);
    CString level = DecodeLevel(CString(wire.substr(start, end - start)));
    if (separator != '/' && HoldsChar(level, '/')) return false;
    if (start) out += '/';
    out += level;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!IsValidMailboxName(out)) return false;
  name = out;
  return true;
}
