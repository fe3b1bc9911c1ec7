#include "mail/mime/text_part.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mail/mime/kana_widening.h"
#include "mail/mime/message_headers.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/qp_encoder.h"
#include "mail/mime/sjis_to_jis.h"

namespace {

const size_t kLineLimit = 998;
const char kEsc = '\x1B';
const size_t kEscapeLength = 3;

// The body's lines without their ends; the text after the last end is a line too.
std::vector<CString> SplitLines(const CString& body) {
  std::vector<CString> lines;
  const std::string& s = body.str();
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r' && s[i] != '\n') continue;
    lines.emplace_back(s.substr(start, i - start));
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(s.substr(start));
  while (!lines.empty() && lines.back().IsEmpty()) lines.pop_back();
  return lines;
}

void WriteLine(const std::string& line, COutputFilter* out) {
  out->WriteBytes(line.data(), int(line.size()));
  out->WriteBytes("\r\n", 2);
}

// The converted line in quoted-printable, its soft line breaks between
// units: an escape sequence or a character of the two-byte set is never
// parted. The converter writes only ESC "$B" and ESC "(B", and pairs between
// them.
void WriteQuotedLine(const std::string& jis, CQuotedPrintableEncodeFilter& encoder) {
  bool twoByte = false;
  for (size_t i = 0; i < jis.size();) {
    size_t length = twoByte ? 2 : 1;
    if (jis[i] == kEsc && i + kEscapeLength <= jis.size()) {
      twoByte = jis[i + 1] == '$';
      length = kEscapeLength;
    }
    length = std::min(length, jis.size() - i);
    encoder.WriteUnit(jis.data() + i, int(length));
    i += length;
  }
  encoder.EndLine();
}

// A line longer than SMTP carries goes out whole in quoted-printable, with
// the rest of its part: cutting it would change the text.
bool WriteQuotedLines(const std::vector<CString>& lines, COutputFilter* out) {
  COutputFilterChain chain(out);
  auto& encoder = chain.Add<CQuotedPrintableEncodeFilter>(out, true);
  for (const CString& line : lines) WriteQuotedLine(line.str(), encoder);
  return chain.Finish();
}

bool HasLongLine(const std::vector<CString>& lines) {
  for (const CString& line : lines) {
    if (size_t(line.GetLength()) > kLineLimit) return true;
  }
  return false;
}

}  // namespace

void WriteTextBody(const CString& body, COutputFilter* out) {
  const bool japanese = HasNonAsciiByte(body);
  std::vector<CString> lines = SplitLines(body);
  for (CString& line : lines) {
    if (!HasNonAsciiByte(line)) continue;
    ToFullWidthKana(line);
    SjisToJis(line);
  }
  const bool quoted = HasLongLine(lines);
  WriteHeaderField(out, "Content-Type", "text/plain; charset=%s",
                   japanese ? "iso-2022-jp" : "us-ascii");
  if (quoted) WriteHeaderField(out, "Content-Transfer-Encoding", "%s", "quoted-printable");
  out->WriteBytes("\r\n", 2);
  if (quoted) {
    WriteQuotedLines(lines, out);
    return;
  }
  for (const CString& line : lines) WriteLine(line.str(), out);
}
