/*
 * CString keeps its text in a std::string, m_s, and gives it index-based editing with int
 * positions, where -1 means not found. Searching, Replace, Remove and FindOneOf step one character
 * at a time with sjis::CharLength. A byte inside a double-byte character is therefore never
 * matched or changed. Trimming and spans work byte by byte. GetBuffer and ReleaseBuffer are used
 * as a pair around direct writes into m_s.
 */
#include "platform/cstring.h"

#include <cstdio>
#include <cstring>

#include "platform/sjis.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Turns sjis::npos into -1 and any other position into an int index.
int ToIndex(size_t pos) {
  return pos == sjis::npos ? -1 : static_cast<int>(pos);
}

}  // namespace

int CString::Compare(const char* s) const {
  return std::strcmp(m_s.c_str(), s ? s : "");
}

// A null argument counts as empty, and both lengths are passed whole, so bytes after an embedded
// NUL in m_s still count.
int CString::CompareNoCase(const char* s) const {
  if (!s) s = "";
  return sjis::CompareNoCase(m_s.data(), m_s.size(), s, std::strlen(s));
}

CString CString::Mid(int first) const {
  return Mid(first, GetLength());
}

// Negative arguments become 0, and substr stops at the end: "abcdef".Mid(4, 10) gives "ef".
CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= GetLength()) return CString();
  return CString(m_s.substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(m_s.substr(0, size_t(count)));
}

// For "abcdef", Right(2) takes substr(4), which is "ef".
CString CString::Right(int count) const {
  if (count <= 0) return CString();
  if (count >= GetLength()) return *this;
  return CString(m_s.substr(m_s.size() - size_t(count)));
}

// strspn reads c_str, so the span also ends at the first embedded NUL.
CString CString::SpanIncluding(const char* set) const {
  size_t n = std::strspn(m_s.c_str(), set);
  return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
  size_t n = std::strcspn(m_s.c_str(), set);
  return CString(m_s.substr(0, n));
}

int CString::Find(char c, int start) const {
  if (start < 0) start = 0;
  return ToIndex(sjis::FindChar(m_s.data(), m_s.size(), c, size_t(start)));
}

int CString::Find(const char* sub, int start) const {
  if (start < 0) start = 0;
  if (!sub) return -1;
  return ToIndex(sjis::FindText(m_s.data(), m_s.size(), sub, std::strlen(sub), size_t(start)));
}

int CString::ReverseFind(char c) const {
  return ToIndex(sjis::ReverseFindChar(m_s.data(), m_s.size(), c));
}

int CString::FindOneOf(const char* set) const {
  // A NUL byte is skipped because strchr would match the set's own terminator.
  for (size_t i = 0; i < m_s.size(); i += sjis::CharLength(m_s.data(), i, m_s.size())) {
    if (m_s[i] != '\0' && std::strchr(set, m_s[i])) return int(i);
  }
  return -1;
}

void CString::MakeUpper() {
  sjis::MakeUpper(&m_s[0], m_s.size());
}
void CString::MakeLower() {
  sjis::MakeLower(&m_s[0], m_s.size());
}

void CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && IsBlank(m_s[i])) ++i;
  m_s.erase(0, i);
}

void CString::TrimRight() {
  size_t n = m_s.size();
  while (n > 0 && IsBlank(m_s[n - 1])) --n;
  m_s.resize(n);
}

void CString::TrimLeft(char c) {
  size_t i = 0;
  while (i < m_s.size() && m_s[i] == c) ++i;
  m_s.erase(0, i);
}

void CString::TrimRight(char c) {
  size_t n = m_s.size();
  while (n > 0 && m_s[n - 1] == c) --n;
  m_s.resize(n);
}

void CString::TrimLeft(const char* set) {
  size_t i = 0;
  while (i < m_s.size() && m_s[i] && std::strchr(set, m_s[i])) ++i;
  m_s.erase(0, i);
}

void CString::TrimRight(const char* set) {
  size_t n = m_s.size();
  while (n > 0 && m_s[n - 1] && std::strchr(set, m_s[n - 1])) --n;
  m_s.resize(n);
}

int CString::Replace(char from, char to) {
  int count = 0;
  // Only single bytes and lead bytes are compared, so a trail byte equal to from is left alone.
  for (size_t i = 0; i < m_s.size(); i += sjis::CharLength(m_s.data(), i, m_s.size())) {
    if (m_s[i] == from) {
      m_s[i] = to;
      ++count;
    }
  }
  return count;
}

int CString::Replace(const char* from, const char* to) {
  if (!from || !*from) return 0;
  if (!to) to = "";
  size_t flen = std::strlen(from), tlen = std::strlen(to);
  int count = 0;
  std::string out;
  size_t i = 0;
  while (i < m_s.size()) {
    // Matches are tried only at character starts, and scanning resumes after each match, so
    // matches never overlap: "aaa" with "aa" replaced by "b" gives "ba" and a count of 1.
    if (i + flen <= m_s.size() && std::memcmp(m_s.data() + i, from, flen) == 0) {
      out.append(to, tlen);
      i += flen;
      ++count;
      continue;
    }
    size_t n = sjis::CharLength(m_s.data(), i, m_s.size());
    out.append(m_s, i, n);
    i += n;
  }
  // With no match, m_s keeps its original text.
  if (count) m_s.swap(out);
  return count;
}

int CString::Remove(char c) {
  std::string out;
  int count = 0;
  for (size_t i = 0; i < m_s.size();) {
    size_t n = sjis::CharLength(m_s.data(), i, m_s.size());
    // Only a one-byte character is removed; the same byte value as a trail byte stays.
    if (n == 1 && m_s[i] == c) {
      ++count;
    } else {
      out.append(m_s, i, n);
    }
    i += n;
  }
  m_s.swap(out);
  return count;
}

int CString::Insert(int index, char c) {
  if (index < 0) index = 0;
  // The index is clamped into 0..length, and the new length is returned.
  if (index > GetLength()) index = GetLength();
  m_s.insert(size_t(index), 1, c);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  if (s) m_s.insert(size_t(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  // erase clamps a count that runs past the end.
  if (count > 0 && index < GetLength()) m_s.erase(size_t(index), size_t(count));
  return GetLength();
}

void CString::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormatV(fmt, args);
  va_end(args);
}

void CString::FormatV(const char* fmt, va_list args) {
  va_list copy;
  // The first vsnprintf consumes its list, so it measures on a copy and the original is kept for
  // the real write.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // A formatting error leaves the string empty.
  if (n < 0) {
    m_s.clear();
    return;
  }
  // One extra byte holds the terminator vsnprintf writes; the resize then drops it.
  std::string out(size_t(n) + 1, '\0');
  std::vsnprintf(&out[0], out.size(), fmt, args);
  out.resize(size_t(n));
  m_s.swap(out);
}

char* CString::GetBuffer(int minLength) {
  // The buffer only grows, padded with NULs, and never shrinks here.
  if (minLength > GetLength()) m_s.resize(size_t(minLength));
  return &m_s[0];
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means "up to the first NUL"; the string is only ever shortened.
  if (newLength < 0) newLength = int(std::strlen(m_s.c_str()));
  if (newLength < GetLength()) m_s.resize(size_t(newLength));
}
