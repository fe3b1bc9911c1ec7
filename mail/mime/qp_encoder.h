// CQuotedPrintableEncodeFilter: quoted-printable (RFC 2045). Every byte other
// than 0x21-0x7E, and '=' itself, becomes "=XX"; blanks and tabs too, so no
// line ends in white space.
// - Text form: the bytes of a line come through WriteBytes, in as many pieces
//   as it takes, and EndLine ends it with CR LF (WriteText is one whole line).
//   A long line gets soft line breaks so that no encoded line passes 76
//   characters with its '='; an "=XX" is never split.
// - Binary form: 24 bytes a line, every line ended by a soft line break, so
//   the decoded bytes hold no line end of their own.
#pragma once
#include <cstddef>

#include "mail/mime/encode_filter.h"
#include "platform/types.h"

class CQuotedPrintableEncodeFilter : public CEncodeFilter {
 public:
  static constexpr int kBinaryLineBytes = 24;

  CQuotedPrintableEncodeFilter(COutputFilter* next, bool textForm)
      : CEncodeFilter(next), m_textForm(textForm) {}

  COutputFilter* WriteBytes(const void* bytes, int count) override;
  // Text form: bytes that no soft line break may part (an escape sequence,
  // a double-byte character); they go to the next line when they do not
  // fit on this one. Binary form: as WriteBytes.
  void WriteUnit(const void* bytes, int count);
  // Text form: the bytes and then the line end. Binary form: the bytes.
  COutputFilter* WriteText(const char* text) override;
  // Text form: ends the current line. Binary form: nothing.
  void EndLine();
  // An open line ends in a soft line break: no line end is added.
  bool Finish() override;

 private:
  void EncodeByte(BYTE b);
  void PutEncoded(BYTE b);
  void SoftBreak();

  const bool m_textForm;
  size_t m_lineLength = 0;  // characters (text form) or bytes (binary form) on the line
};
