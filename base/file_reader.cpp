#include "base/file_reader.h"

#include <string>

namespace {

const int kCtrlZ = 0x1A;

}  // namespace

int CFileReader::GetByte() {
  if (m_pushBack != kNoPushBack) {
    int c = m_pushBack;
    m_pushBack = kNoPushBack;
    return c;
  }
  if (m_position >= m_filled) {
    int n = m_failed ? -1 : m_file.Read(m_buffer, kBufferSize);
    if (n <= 0) {
      m_failed = n < 0;
      m_filled = m_position = 0;
      return -1;
    }
    m_filled = n;
    m_position = 0;
  }
  return static_cast<unsigned char>(m_buffer[m_position++]);
}

int CFileReader::TakeByte() {
  int c = GetByte();
  return c == kCtrlZ ? GetByte() : c;
}

// After a cut: a line end that follows at once closes the cut line, so a line
// of exactly the maximum length is not followed by a phantom empty line. True
// when the line ends there (a line end or the end of the file follows).
bool CFileReader::SwallowLineEnd() {
  int c = TakeByte();
  if (c == '\r') {
    c = GetByte();
    if (c != '\n' && c >= 0) PushBack(c);
    return true;
  }
  if (c == '\n' || c < 0) return true;
  PushBack(c);
  return false;
}

bool CFileReader::ReadLine(CString& line, int maxLength, bool* cut) {
  std::string text;
  bool ended = true;
  for (;;) {
    int c = TakeByte();
    if (c < 0) {
      if (text.empty()) return false;
      break;
    }
    if (c == '\r') {
      int next = GetByte();
      if (next != '\n' && next >= 0) PushBack(next);
      break;
    }
    if (c == '\n') break;
    text += char(c);
    if (maxLength > 0 && int(text.size()) >= maxLength) {
      ended = SwallowLineEnd();
      break;
    }
  }
  if (cut) *cut = !ended;
  line = CString(std::move(text));
  return true;
}
