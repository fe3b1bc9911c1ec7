#include "mail/mime/text_part.h"

#include <string>
#include <vector>

#include "mail/mime/kana_widening.h"
#include "mail/mime/message_headers.h"
#include "mail/mime/sjis_to_jis.h"

namespace {

const size_t kLineLimit = 998;
const char kEsc = '\x1B';
const char kToTwoByte[] = "\x1B$B";
const char kToAscii[] = "\x1B(B";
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

// Writes a converted line in pieces of at most kLineLimit octets. The
// converter writes only ESC "$B" and ESC "(B", and pairs between them.
void WriteCutLine(const std::string& jis, COutputFilter* out) {
  std::string piece;
  bool textTwoByte = false, pieceTwoByte = false;
  for (size_t i = 0; i < jis.size();) {
    if (jis[i] == kEsc && i + kEscapeLength <= jis.size()) {
      textTwoByte = jis[i + 1] == '$';
      i += kEscapeLength;
      continue;
    }
    size_t length = textTwoByte ? 2 : 1;
    size_t needed = length + (textTwoByte ? kEscapeLength : 0) +
                    (textTwoByte != pieceTwoByte ? kEscapeLength : 0);
    if (piece.size() + needed > kLineLimit) {
      if (pieceTwoByte) piece += kToAscii;
      WriteLine(piece, out);
      piece.clear();
      pieceTwoByte = false;
    }
    if (textTwoByte != pieceTwoByte) piece += textTwoByte ? kToTwoByte : kToAscii;
    pieceTwoByte = textTwoByte;
    piece.append(jis, i, length);
    i += length;
  }
  if (pieceTwoByte) piece += kToAscii;
  WriteLine(piece, out);
}

}  // namespace

void WriteTextBody(const CString& body, COutputFilter* out) {
  const bool japanese = HasNonAsciiByte(body);
  WriteHeaderField(out, "Content-Type", "text/plain; charset=%s",
                   japanese ? "iso-2022-jp" : "us-ascii");
  out->WriteBytes("\r\n", 2);
  for (CString& line : SplitLines(body)) {
    if (HasNonAsciiByte(line)) {
      ToFullWidthKana(line);
      SjisToJis(line);
    }
    if (size_t(line.GetLength()) > kLineLimit) {
      WriteCutLine(line.str(), out);
    } else {
      WriteLine(line.str(), out);
    }
  }
}
