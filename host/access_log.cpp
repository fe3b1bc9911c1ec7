#include "host/access_log.h"

#include <unistd.h>

#include <cstdio>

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

}  // namespace

void WriteAccessLine(const std::string& client, const std::string& method,
                     const std::string& rawPath, int status, uint64_t bytes, int64_t millis) {
  std::string line = Printable(client) + " " + Printable(method) + " " + Printable(rawPath) + " " +
                     (status ? std::to_string(status) : std::string("-")) + " " +
                     std::to_string(bytes) + " " + std::to_string(millis) + "ms\n";
  // One write per line, so lines of concurrent requests do not mix.
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}
