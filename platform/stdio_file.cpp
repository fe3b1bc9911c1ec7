#include "platform/stdio_file.h"

#include <cstring>

CString ToCrLf(const char* text) {
  CString out;
  char previous = '\0';
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' && previous != '\r') out += '\r';
    out += *p;
    previous = *p;
  }
  return out;
}

BOOL CStdioFile::Open(const char* path, OpenMode mode, fsys::Visibility visibility) {
  filled_ = position_ = 0;
  return CFile::Open(path, mode, visibility);
}

void CStdioFile::Close() {
  filled_ = position_ = 0;
  CFile::Close();
}

bool CStdioFile::DropReadAhead() {
  int ahead = filled_ - position_;
  filled_ = position_ = 0;
  return ahead == 0 || CFile::Seek(-ahead, kCurrent) >= 0;
}

int CStdioFile::NextByte() {
  if (position_ >= filled_) {
    int n = CFile::Read(buffer_, kBufferSize);
    if (n <= 0) return -1;
    filled_ = n;
    position_ = 0;
  }
  return static_cast<unsigned char>(buffer_[position_++]);
}

BOOL CStdioFile::ReadString(CString& line) {
  std::string text;
  int c = NextByte();
  if (c < 0) return FALSE;
  for (; c >= 0 && c != '\n'; c = NextByte()) text += char(c);
  if (c == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
  line = CString(std::move(text));
  return TRUE;
}

BOOL CStdioFile::WriteString(const char* text) {
  CString out = ToCrLf(text ? text : "");
  return Write(out.c_str(), out.GetLength());
}

int CStdioFile::Read(void* buffer, int count) {
  if (!DropReadAhead()) return -1;
  return CFile::Read(buffer, count);
}

BOOL CStdioFile::Write(const void* data, int count) {
  return DropReadAhead() && CFile::Write(data, count);
}

int64_t CStdioFile::Seek(int64_t offset, SeekOrigin origin) {
  if (!DropReadAhead()) return -1;
  return CFile::Seek(offset, origin);
}
