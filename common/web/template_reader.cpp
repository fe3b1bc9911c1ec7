/*
 * Splits a page template into lines over a byte reader, dropping Ctrl-Z bytes and reading one byte
 * ahead after CR so that CR LF ends a single line.
 */
#include "common/web/template_reader.h"

#include <string>

namespace {

const int kCtrlZ = 0x1A;

}  // namespace

int CTemplateReader::TakeByte() {
  int c = m_reader.GetByte();
  // The byte after a Ctrl-Z is returned unchecked, so a second Ctrl-Z right behind stays in the
  // text.
  return c == kCtrlZ ? m_reader.GetByte() : c;
}

BOOL CTemplateReader::ReadLine(CString& line) {
  std::string text;
  for (;;) {
    int c = TakeByte();
    if (c < 0) {
      if (text.empty()) return FALSE;
      break;
    }
    if (c == '\r') {
      int next = m_reader.GetByte();
      // A lone CR pushes the next byte back for the following line; at end of file nothing is
      // pushed.
      if (next != '\n' && next >= 0) m_reader.PushBack(next);
      break;
    }
    if (c == '\n') break;
    text += char(c);
    if (int(text.size()) >= kMaxLineLength) break;
  }
  line = CString(std::move(text));
  return TRUE;
}
