/*
 * Splits the target at its first '?' and percent-decodes the path. It then splits the decoded path
 * at '/' and refuses any segment that is "." or "..", or that holds a control byte or a backslash.
 */
#include "host/request_target.h"

#include <cstring>

#include "platform/url_decode.h"

namespace {

bool PercentDecode(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out->push_back(in[i]);
      continue;
    }
    // A '%' needs two more characters: "/a%4" and "/a%" both fail, while "/a%41" decodes to "/aA".
    if (i + 2 >= in.size()) return false;
    int hi = HexDigitValue(in[i + 1]);
    int lo = HexDigitValue(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // Decoding comes before splitting, so %2F splits a segment and %00 leaves a NUL for
    // SafeSegment to refuse; '+' stays as it is.
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// A decoded path may name only plain file names: no byte a file name on the
// Windows side could not hold, and nothing that climbs or aliases a folder.
bool SafeSegment(const std::string& s) {
  if (s == "." || s == "..") return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  return true;
}

void Split(const std::string& path, std::vector<std::string>* segments) {
  segments->clear();
  // Splitting starts after the leading '/': "/" gives one empty segment, and "/a/" gives "a" and
  // "".
  size_t start = 1;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    segments->push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

}  // namespace

TargetStatus ParseRequestTarget(const char* uri, RequestTarget* out) {
  const char* q = std::strchr(uri, '?');
  out->rawPath = q ? std::string(uri, q) : std::string(uri);
  out->query = q ? std::string(q + 1) : std::string();
  // Targets in absolute form and "*" fail here.
  if (out->rawPath.empty() || out->rawPath[0] != '/') return TargetStatus::kMalformed;
  if (!PercentDecode(out->rawPath, &out->path)) return TargetStatus::kMalformed;
  Split(out->path, &out->segments);
  for (const std::string& s : out->segments) {
    if (!SafeSegment(s)) return TargetStatus::kMalformed;
  }
  return TargetStatus::kOk;
}
