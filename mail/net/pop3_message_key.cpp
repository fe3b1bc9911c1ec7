#include "mail/net/pop3_message_key.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Unique ids are printable ASCII (RFC 1939); anything else, the path
// characters and the escape character are written as hex.
bool NeedsEscape(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '%' || c == '/' || c == '\\' || c == ':';
}

void AppendEscaped(CString& key, unsigned char c) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%%%02X", c);
  key += hex;
}

}  // namespace

CString MakePop3Key(const char* serverId) {
  CString key;
  if (!serverId) return key;
  for (const char* p = serverId; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (NeedsEscape(c)) {
      AppendEscaped(key, c);
    } else {
      key += char(c);
    }
  }
  // "." and ".." would name folders.
  if (key == "." || key == "..") {
    CString dots;
    for (int i = 0; i < key.GetLength(); ++i) dots += "%2E";
    key = dots;
  }
  return key;
}

CString CPop3ListingKeys::Distinct(const CString& key) {
  if (key.IsEmpty()) return key;
  const int seen = ++m_seen[key.str()];
  if (seen == 1) return key;
  return key + "%%" + CString(std::to_string(seen));
}
