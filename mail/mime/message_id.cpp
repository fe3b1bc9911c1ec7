/*
 * Builds new message ids and parses the ids held in References-style text. MakeMessageId combines
 * the current time and 128 bits from std::random_device with a right part chosen by RightPart: the
 * sender's domain, else the local host, else "localhost". ParseMessageIds collects each id that
 * passes IsIdText, and ReplyReferences joins the ids from an answered message's fields into one
 * blank-separated text.
 */
#include "mail/mime/message_id.h"

#include <cstdint>
#include <ctime>
#include <random>

namespace {

bool IsDomainByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

bool IsDomain(const CString& text) {
  // Only letters, digits, '-' and '.' are allowed, with no leading or trailing dot: "a.b" passes,
  // while ".a" and "a_b" fail.
  if (text.IsEmpty() || text[0] == '.' || text[text.GetLength() - 1] == '.') return false;
  for (char c : text.str()) {
    if (!IsDomainByte(c)) return false;
  }
  return true;
}

bool IsDottedAddress(const CString& text) {
  return !text.IsEmpty() && text.str().find_first_not_of("0123456789.") == std::string::npos;
}

CString RightPart(const CString& sender, const CString& localHost) {
  const int at = sender.ReverseFind('@');
  // The last '@' is used; without one the domain is empty and fails IsDomain.
  const CString domain = at < 0 ? CString() : sender.Mid(at + 1);
  if (IsDomain(domain)) return domain;
  if (IsDottedAddress(localHost)) return "[" + localHost + "]";
  if (IsDomain(localHost)) return localHost;
  return "localhost";
}

// An id may not hold what would end or break it in a header.
bool IsIdText(const std::string& id) {
  if (id.empty() || id.find('@') == std::string::npos) return false;
  for (char c : id) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F || c == '<' || c == '>') return false;
  }
  return true;
}

void AddId(const std::string& id, std::vector<CString>& ids) {
  if (IsIdText(id)) ids.push_back(CString("<" + id + ">"));
}

}  // namespace

CString MakeMessageId(const CString& sender, const CString& localHost) {
  std::random_device device;
  // Each half joins two draws, and %016llx keeps their leading zeros, so the random part always
  // has 32 hex digits.
  const uint64_t high = (uint64_t(device()) << 32) | device();
  const uint64_t low = (uint64_t(device()) << 32) | device();
  CString id;
  id.Format("<%lx.%016llx%016llx@%s>", long(time(nullptr)), (unsigned long long)high,
            (unsigned long long)low, RightPart(sender, localHost).c_str());
  return id;
}

std::vector<CString> ParseMessageIds(const char* text) {
  std::vector<CString> ids;
  const std::string s = text ? text : "";
  if (s.find('<') == std::string::npos) {
    const size_t first = s.find_first_not_of(" \t");
    const size_t last = s.find_last_not_of(" \t");
    // last - first + 1 is the trimmed length: "  a@b " gives "a@b".
    if (first != std::string::npos) AddId(s.substr(first, last - first + 1), ids);
    return ids;
  }
  // Searching resumes after each '<', so "<<a@b>" first yields "<a@b", which is rejected, and then
  // "a@b", which is kept.
  for (size_t open = s.find('<'); open != std::string::npos; open = s.find('<', open + 1)) {
    const size_t close = s.find('>', open);
    // An unclosed '<' ends the scan; ids found before it are kept.
    if (close == std::string::npos) break;
    AddId(s.substr(open + 1, close - open - 1), ids);
  }
  return ids;
}

CString ReplyReferences(const char* references, const char* inReplyTo, const char* messageId) {
  std::vector<CString> ids = ParseMessageIds(references);
  if (ids.empty()) {
    ids = ParseMessageIds(inReplyTo);
    // An In-Reply-To holding two or more ids contributes none; only a single id is used.
    if (ids.size() > 1) ids.clear();
  }
  for (const CString& id : ParseMessageIds(messageId)) ids.push_back(id);
  CString text;
  for (const CString& id : ids) {
    if (!text.IsEmpty()) text += ' ';
    text += id;
  }
  return text;
}
