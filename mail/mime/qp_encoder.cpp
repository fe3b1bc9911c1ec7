/*
 * Encodes bytes as quoted-printable while m_lineLength tracks the open line, so a soft break goes
 * in before a line would grow too long. Text form measures encoded characters and ends lines on
 * request; binary form counts bytes and breaks after each fixed-size line.
 */
#include "mail/mime/qp_encoder.h"

#include <cstring>

namespace {

// Room for the '=' of a soft line break within 76 characters.
constexpr size_t kMaxSoftLine = 75;
constexpr char kHex[] = "0123456789ABCDEF";

bool IsPlain(BYTE b) {
  return b >= 0x21 && b <= 0x7E && b != '=';
}

}  // namespace

COutputFilter* CQuotedPrintableEncodeFilter::WriteBytes(const void* bytes, int count) {
  const BYTE* p = static_cast<const BYTE*>(bytes);
  for (int i = 0; p && i < count; ++i) EncodeByte(p[i]);
  return this;
}

COutputFilter* CQuotedPrintableEncodeFilter::WriteText(const char* text) {
  CEncodeFilter::WriteText(text);
  EndLine();
  return this;
}

void CQuotedPrintableEncodeFilter::EndLine() {
  // Binary form has no hard line ends; its lines end only in soft breaks.
  if (!m_textForm) return;
  PutLineEnd();
  m_lineLength = 0;
}

void CQuotedPrintableEncodeFilter::WriteUnit(const void* bytes, int count) {
  const BYTE* p = static_cast<const BYTE*>(bytes);
  if (!m_textForm || !p) {
    WriteBytes(bytes, count);
    return;
  }
  size_t width = 0;
  for (int i = 0; i < count; ++i) width += IsPlain(p[i]) ? 1 : 3;
  // The m_lineLength > 0 test keeps an empty line from breaking again for a wide unit. E.g. at 70
  // characters, a unit of two non-plain bytes has width 6, gives 76 > 75, and moves whole to the
  // next line.
  if (m_lineLength > 0 && m_lineLength + width > kMaxSoftLine) SoftBreak();
  for (int i = 0; i < count; ++i) PutEncoded(p[i]);
}

void CQuotedPrintableEncodeFilter::EncodeByte(BYTE b) {
  if (m_textForm && m_lineLength + (IsPlain(b) ? 1 : 3) > kMaxSoftLine) SoftBreak();
  PutEncoded(b);
}

void CQuotedPrintableEncodeFilter::PutEncoded(BYTE b) {
  const bool plain = IsPlain(b);
  char* out = Room(3);
  if (plain) {
    *out++ = char(b);
  } else {
    out[0] = '=';
    out[1] = kHex[b >> 4];
    out[2] = kHex[b & 15];
    out += 3;
  }
  Commit(out);
  m_lineLength += m_textForm ? (plain ? 1 : 3) : 1;
  if (!m_textForm && m_lineLength == kBinaryLineBytes) SoftBreak();
}

void CQuotedPrintableEncodeFilter::SoftBreak() {
  Put("=\r\n", 3);
  m_lineLength = 0;
}

bool CQuotedPrintableEncodeFilter::Finish() {
  if (m_lineLength) SoftBreak();
  return CEncodeFilter::Finish();
}
