#include "platform/cstring.h"

#include <cstdio>
#include <cstring>

#include "platform/sjis.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int ToIndex(size_t pos) {
  return pos == sjis::npos ? -1 : static_cast<int>(pos);
}

}  // namespace

int CString::Compare(const char* s) const {
  return std::strcmp(s_.c_str(), s ? s : "");
}

int CString::CompareNoCase(const char* s) const {
  if (!s) s = "";
  return sjis::CompareNoCase(s_.data(), s_.size(), s, std::strlen(s));
}

CString CString::Mid(int first) const {
  return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= GetLength()) return CString();
  return CString(s_.substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(s_.substr(0, size_t(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  if (count >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - size_t(count)));
}

CString CString::SpanIncluding(const char* set) const {
  size_t n = std::strspn(s_.c_str(), set);
  return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
  size_t n = std::strcspn(s_.c_str(), set);
  return CString(s_.substr(0, n));
}

int CString::Find(char c, int start) const {
  if (start < 0) start = 0;
  return ToIndex(sjis::FindChar(s_.data(), s_.size(), c, size_t(start)));
}

int CString::Find(const char* sub, int start) const {
  if (start < 0) start = 0;
  if (!sub) return -1;
  return ToIndex(sjis::FindText(s_.data(), s_.size(), sub, std::strlen(sub), size_t(start)));
}

int CString::ReverseFind(char c) const {
  return ToIndex(sjis::ReverseFindChar(s_.data(), s_.size(), c));
}

int CString::FindOneOf(const char* set) const {
  for (size_t i = 0; i < s_.size(); i += sjis::CharLength(s_.data(), i, s_.size())) {
    if (s_[i] != '\0' && std::strchr(set, s_[i])) return int(i);
  }
  return -1;
}

void CString::MakeUpper() {
  sjis::MakeUpper(&s_[0], s_.size());
}
void CString::MakeLower() {
  sjis::MakeLower(&s_[0], s_.size());
}

void CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && IsBlank(s_[i])) ++i;
  s_.erase(0, i);
}

void CString::TrimRight() {
  size_t n = s_.size();
  while (n > 0 && IsBlank(s_[n - 1])) --n;
  s_.resize(n);
}

void CString::TrimLeft(char c) {
  size_t i = 0;
  while (i < s_.size() && s_[i] == c) ++i;
  s_.erase(0, i);
}

void CString::TrimRight(char c) {
  size_t n = s_.size();
  while (n > 0 && s_[n - 1] == c) --n;
  s_.resize(n);
}

void CString::TrimLeft(const char* set) {
  size_t i = 0;
  while (i < s_.size() && s_[i] && std::strchr(set, s_[i])) ++i;
  s_.erase(0, i);
}

void CString::TrimRight(const char* set) {
  size_t n = s_.size();
  while (n > 0 && s_[n - 1] && std::strchr(set, s_[n - 1])) --n;
  s_.resize(n);
}

int CString::Replace(char from, char to) {
  int count = 0;
  for (size_t i = 0; i < s_.size(); i += sjis::CharLength(s_.data(), i, s_.size())) {
    if (s_[i] == from) {
      s_[i] = to;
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
  while (i < s_.size()) {
    if (i + flen <= s_.size() && std::memcmp(s_.data() + i, from, flen) == 0) {
      out.append(to, tlen);
      i += flen;
      ++count;
      continue;
    }
    size_t n = sjis::CharLength(s_.data(), i, s_.size());
    out.append(s_, i, n);
    i += n;
  }
  if (count) s_.swap(out);
  return count;
}

int CString::Remove(char c) {
  std::string out;
  int count = 0;
  for (size_t i = 0; i < s_.size();) {
    size_t n = sjis::CharLength(s_.data(), i, s_.size());
    if (n == 1 && s_[i] == c) {
      ++count;
    } else {
      out.append(s_, i, n);
    }
    i += n;
  }
  s_.swap(out);
  return count;
}

int CString::Insert(int index, char c) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  s_.insert(size_t(index), 1, c);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  if (s) s_.insert(size_t(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) s_.erase(size_t(index), size_t(count));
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
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) {
    s_.clear();
    return;
  }
  std::string out(size_t(n) + 1, '\0');
  std::vsnprintf(&out[0], out.size(), fmt, args);
  out.resize(size_t(n));
  s_.swap(out);
}

char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(size_t(minLength));
  return &s_[0];
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = int(std::strlen(s_.c_str()));
  if (newLength < GetLength()) s_.resize(size_t(newLength));
}
