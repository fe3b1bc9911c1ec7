/*
 * Adds a read-ahead buffer to CFile for reading lines. Every raw Read, Write or Seek first moves
 * the file back over the unread part of the buffer, so the base file position matches what the
 * caller has consumed.
 */
#include "platform/stdio_file.h"

#include <cstring>

CString ToCrLf(const char* text) {
  CString out;
  char previous = '\0';
  for (const char* p = text; *p; ++p) {
    // Existing CR LF pairs are left alone, so a\nb\r\n becomes a\r\nb\r\n.
    if (*p == '\n' && previous != '\r') out += '\r';
    out += *p;
    previous = *p;
  }
  return out;
}

bool CStdioFile::Open(const char* path, OpenMode mode, fsys::Visibility visibility) {
  m_filled = m_position = 0;
  return CFile::Open(path, mode, visibility);
}

void CStdioFile::Close() {
  m_filled = m_position = 0;
  CFile::Close();
}

bool CStdioFile::DropReadAhead() {
  int ahead = m_filled - m_position;
  m_filled = m_position = 0;
  // For example, after a 4096-byte fill with 10 bytes taken, the file is moved back by 4086.
  return ahead == 0 || CFile::Seek(-ahead, kCurrent) >= 0;
}

int CStdioFile::NextByte() {
  if (m_position >= m_filled) {
    int n = CFile::Read(m_buffer, kBufferSize);
    if (n <= 0) return -1;
    m_filled = n;
    m_position = 0;
  }
  return static_cast<unsigned char>(m_buffer[m_position++]);
}

bool CStdioFile::ReadString(CString& line) {
  std::string text;
  int c = NextByte();
  if (c < 0) return false;
  for (; c >= 0 && c != '\n'; c = NextByte()) text += char(c);
  // A CR is dropped only before an LF, so a last line without an LF keeps a trailing CR.
  if (c == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
  line = CString(std::move(text));
  return true;
}

bool CStdioFile::WriteString(const char* text) {
  CString out = ToCrLf(text ? text : "");
  return Write(out.c_str(), out.GetLength());
}

int CStdioFile::Read(void* buffer, int count) {
  if (!DropReadAhead()) return -1;
  return CFile::Read(buffer, count);
}

bool CStdioFile::Write(const void* data, int count) {
  return DropReadAhead() && CFile::Write(data, count);
}

int64_t CStdioFile::Seek(int64_t offset, SeekOrigin origin) {
  if (!DropReadAhead()) return -1;
  return CFile::Seek(offset, origin);
}
