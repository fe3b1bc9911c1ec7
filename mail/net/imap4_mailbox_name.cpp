/*
 * Converts mailbox names between the local form, Shift_JIS with '/' between levels, and the
 * server's wire form. Encoding splits at '/' with a Shift_JIS aware search, turns each level into
 * modified UTF-7, joins the levels with the server's delimiter and puts the personal prefix in
 * front unless the result begins with another namespace's prefix; a name equal to INBOX in any
 * case goes unchanged. Decoding drops the personal prefix, decodes each level and accepts the name
 * only when encoding it again gives back the same wire text.
 */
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
    // Whether char is signed or not, a Shift_JIS byte at or above 0x80 falls outside this range.
    if (s[i] < 0x20 || s[i] > 0x7E) return false;
    if (s[i] != '&') continue;
    size_t j = i + 1;
    while (j < s.size() && IsModifiedBase64Char(s[j])) ++j;
    if (j >= s.size() || s[j] != '-') return false;
    // i stops on the closing '-', and the loop's ++i resumes after it; an empty run such as "&-"
    // passes.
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

bool IsInbox(const char* name) {
  return CString(name).CompareNoCase("inbox") == 0;
}

bool BeginsWith(const CString& text, const std::string& prefix) {
  return !prefix.empty() && text.str().compare(0, prefix.size(), prefix) == 0;
}

// Names in another namespace go as they are; the user's own get the prefix.
bool IsInOtherNamespace(const CString& wire, const CImap4Namespace& space) {
  for (const std::string& prefix : space.otherPrefixes) {
    if (BeginsWith(wire, prefix)) return true;
  }
  return false;
}

bool EncodeLevels(const char* name, char delimiter, CString& wire) {
  const char separator = delimiter ? delimiter : '/';
  CString out;
  bool first = true;
  for (const CString& level : SplitLevels(name)) {
    // The split at '/' leaves no '/' in a level, so only another delimiter needs this check.
    if (separator != '/' && HoldsChar(level, separator)) return false;
    if (!first) out += separator;
    out += EncodeLevel(level);
    first = false;
  }
  wire = out;
  return true;
}

bool DecodeLevels(const std::string& wire, char delimiter, CString& name) {
  const char separator = delimiter ? delimiter : '/';
  CString out;
  size_t start = 0;
  for (;;) {
    size_t end = wire.find(separator, start);
    CString level = DecodeLevel(CString(wire.substr(start, end - start)));
    if (separator != '/' && HoldsChar(level, '/')) return false;
    // start is 0 only for the first level, so '/' goes between levels, never before the first.
    if (start) out += '/';
    out += level;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  name = out;
  return true;
}

}  // namespace

bool EncodeImapMailboxName(const char* name, const CImap4Namespace& space, CString& wire) {
  if (!name) return false;
  if (IsInbox(name)) {
    wire = name;
    return true;
  }
  CString levels;
  if (!EncodeLevels(name, space.delimiter, levels)) return false;
  wire = IsInOtherNamespace(levels, space) ? levels : CString(space.prefix) + levels;
  return true;
}

bool DecodeImapMailboxName(const std::string& wire, char delimiter, const CImap4Namespace& space,
                           CString& name) {
  CString out;
  const CString whole(wire);
  const bool own = BeginsWith(whole, space.prefix) && !IsInbox(whole);
  if (!DecodeLevels(own ? wire.substr(space.prefix.size()) : wire, delimiter, out) ||
      !IsValidMailboxName(out)) {
    return false;
  }
  // A name outside the user's namespace, or one the prefix would make
  // another, cannot be asked for again.
  CString back;
  // With prefix "INBOX." and no other prefixes, the wire name "Work" decodes to "Work", which
  // encodes to "INBOX.Work" and so is refused.
  if (!EncodeImapMailboxName(out, space, back) || back != whole) return false;
  name = out;
  return true;
}
