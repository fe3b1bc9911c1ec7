#include "base/file_reader.h"

#include <string>

namespace {

const int kCtrlZ = 0x1A;

}  // namespace

int CFileReader::GetByte() {
  if (pushBack_ != kNoPushBack) {
    int c = pushBack_;
    pushBack_ = kNoPushBack;
    return c;
  }
  if (position_ >= filled_) {
    int n = file_.Read(buffer_, kBufferSize);
    if (n <= 0) {
      filled_ = position_ = 0;
      return -1;
    }
    filled_ = n;
    position_ = 0;
  }
  return static_cast<unsigned char>(buffer_[position_++]);
}

int CFileReader::TakeByte() {
  int c = GetByte();
  return c == kCtrlZ ? GetByte() : c;
}

// After a cut: a line end that follows at once closes the cut line, so a line
// of exactly the maximum length is not followed by a phantom empty line.
void CFileReader::SwallowLineEnd() {
  int c = TakeByte();
  if (c == '\r') {
    c = GetByte();
    if (c != '\n' && c >= 0) PushBack(c);
  } else if (c != '\n' && c >= 0) {
    PushBack(c);
  }
}

BOOL CFileReader::ReadLine(CString& line, int maxLength) {
  std::string text;
  for (;;) {
    int c = TakeByte();
    if (c < 0) {
      if (text.empty()) return FALSE;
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
      SwallowLineEnd();
      break;
    }
  }
  line = CString(std::move(text));
  return TRUE;
}
