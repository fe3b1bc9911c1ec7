// libFuzzer target for header fields: any bytes as one field ("Name: value"
// and continuation lines), taken apart the ways the parser and the pages
// do (segments, tokens, parameters plain and RFC 2231, dates, addresses),
// and the token scanners over the same text.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/mail_address.h"
#include "mail/mime/extended_parameter.h"
#include "mail/mime/header_field.h"
#include "mail/mime/mail_date.h"
#include "mail/mime/output_filter.h"
#include "mail/mime/token_scanner.h"

namespace {

// Only WriteText is overridden here; it returns itself and keeps nothing.
class CDiscardSink : public COutputFilter {
 public:
  COutputFilter* WriteText(const char*) override { return this; }
};

template <typename Scanner>
void Scan(const std::string& text, const char* delimiters) {
  // Caps the loop at 100000 tokens, so a scanner that never reaches its end still lets the run
  // finish.
  int guard = 0;
  // A default-constructed scanner is the end value the loop compares against.
  for (Scanner s(text, delimiters); s != Scanner() && guard < 100000; s.Advance(), ++guard) {
    s.Token();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = text.find('\n');
  const std::string first = text.substr(0, lineEnd);
  const size_t colon = first.find(':');
  // If the first line has no colon, the whole line becomes a Content-Type value. For example, "a;
  // b=c" still reaches the parameter code.
  const std::string name = colon == std::string::npos ? "Content-Type" : first.substr(0, colon);
  CMailHeaderField field(name, colon == std::string::npos ? first : first.substr(colon + 1));
  // Each later LF-separated line is appended as a continuation. With no LF, start equals the size
  // and the loop is skipped.
  size_t start = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    field.AppendContinuation(text.data() + start, end - start);
    start = end + 1;
  }

  std::vector<std::string> segments;
  field.SplitLines(segments);
  std::string value;
  field.GetValue(value);
  CDiscardSink sink;
  field.Write(&sink);
  field.WriteDecoded(&sink);
  // Tokens and parameters are read only after Tokenize succeeds; indices 0 to 7 are asked for
  // whatever count it found.
  if (field.Tokenize()) {
    std::string token;
    for (int n = 0; n < 8; ++n) field.GetToken(n, token);
    for (const char* parameter : {"boundary", "charset", "name", "filename", "format"}) {
      field.GetParameter(parameter, token);
      GetExtendedParameter(field, parameter, token);
    }
  }
  time_t when;
  // The unfolded value from GetValue is also read as a date, an address and scanner input.
  ParseMailDate(value.c_str(), when);
  CString address, display;
  SplitMailAddress(value.c_str(), address, display);
  Scan<CTokenScanner>(value, " \t;,");
  Scan<CQuotedTokenScanner>(value, ";");
  return 0;
}
