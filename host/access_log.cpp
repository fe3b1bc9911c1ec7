#include "host/access_log.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>

#include "platform/local_time.h"

namespace {

// Bytes outside printable ASCII are written as %XX so a path cannot forge a line.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c > 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out.empty() ? "-" : out;
}

// "2026-12-14T17:02:11+09:00": strftime's %z gives "+0900", which ISO 8601
// writes with a colon in its extended form.
std::string IsoLocalTime(time_t when) {
  struct tm local;
  char text[64];
  if (!tz::ToLocalTime(when, local) ||
      strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) {
    return "-";
  }
  std::string out = text;
  if (out.size() >= 5) out.insert(out.size() - 2, 1, ':');
  return out;
}

}  // namespace

std::string CommandOfQuery(const std::string& query) {
  // A form sent by GET names its command in its first field.
  static const char kCommandField[] = "MfcISAPICommand=";
  const size_t length = sizeof kCommandField - 1;
  if (strncasecmp(query.c_str(), kCommandField, length) == 0) {
    return query.substr(length, query.find_first_of("&=", length) - length);
  }
  return query.substr(0, query.find_first_of("&="));
}

std::string FormatAccessLine(const AccessEntry& entry) {
  return IsoLocalTime(entry.when) + " " + Printable(entry.client) + " " + Printable(entry.method) +
         " " + Printable(entry.rawPath) + " " + Printable(entry.command) + " " +
         (entry.result >= 0 ? std::to_string(entry.result) : std::string("-")) + " " +
         (entry.status ? std::to_string(entry.status) : std::string("-")) + " " +
         std::to_string(entry.bytes) + " " + std::to_string(entry.millis) + "ms\n";
}

void WriteAccessLine(const AccessEntry& entry) {
  const std::string line = FormatAccessLine(entry);
  // One write per line, so lines of concurrent requests do not mix.
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}
