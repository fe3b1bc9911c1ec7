/*
 * Decodes a quoted-printable body one line per write, handing each line's decoded bytes, with
 * their line end, to the next filter.
 */
#include "mail/mime/qp_decoder.h"

#include <cstring>

#include "mail/mime/quoted_printable.h"

void DecodeQuotedPrintableLine(const char* line, size_t length, std::string& out) {
  // Decoding never makes a line longer, so length bytes plus two for CR LF are enough.
  out.resize(length + 2);
  size_t n = QuotedPrintableDecode(line, length, reinterpret_cast<BYTE*>(&out[0]));
  if (length > 0 && line[length - 1] == '=') {
    out.resize(n - 1);  // a soft line break: the '=' goes, and no line end
  } else {
    out[n] = '\r';
    out[n + 1] = '\n';
    out.resize(n + 2);
  }
}

COutputFilter* CQuotedPrintableDecodeFilter::WriteText(const char* text) {
  if (!text) text = "";
  DecodeQuotedPrintableLine(text, strlen(text), m_line);
  return COutputFilter::WriteBytes(m_line.data(), int(m_line.size()));
}
