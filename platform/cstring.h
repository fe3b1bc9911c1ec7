// CString: the byte string (Shift_JIS) that carries all text of the system.
// Searches step over double-byte characters; case folding touches ASCII only.
#pragma once
#include <cstdarg>
#include <string>

#include "platform/types.h"

// CString keeps its text in the one std::string m_s, and every method reads or edits that member,
// so lengths and indexes count bytes, not characters.
class CString {
 public:
  CString() = default;
  // A null pointer gives the empty string, because std::string may not be built from null.
  CString(const char* s) : m_s(s ? s : "") {}
  // Takes exactly n bytes, NULs included; n of zero or below gives the empty string, and so does a
  // null s whatever n is, so CString("abc", -2) is empty.
  CString(const char* s, int n) : m_s(s ? std::string(s, n > 0 ? size_t(n) : 0) : std::string()) {}
  CString(const std::string& s) : m_s(s) {}
  CString(std::string&& s) : m_s(std::move(s)) {}
  // Repeats c n times, so CString('x', 3) is "xxx" and a count of zero or below is empty; the char
  // forms of operator+ build their one-character operand through this.
  CString(char c, int n = 1) : m_s(n > 0 ? size_t(n) : 0, c) {}

  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  // i is a byte position and must lie in [0, GetLength()); no check is made here.
  char GetAt(int i) const { return m_s[size_t(i)]; }
  void SetAt(int i, char c) { m_s[size_t(i)] = c; }
  char operator[](int i) const { return m_s[size_t(i)]; }
  // The pointer lasts only until the string is next changed or destroyed, and any text after an
  // embedded NUL cannot be seen through it.
  operator const char*() const { return m_s.c_str(); }
  const char* c_str() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }
  std::string& str() { return m_s; }

  // Null assigns the empty string, as the constructor does.
  CString& operator=(const char* s) {
    m_s = s ? s : "";
    return *this;
  }
  CString& operator=(char c) {
    m_s.assign(1, c);
    return *this;
  }
  CString& operator+=(const CString& o) {
    m_s += o.m_s;
    return *this;
  }
  CString& operator+=(const char* s) {
    // Null appends nothing.
    if (s) m_s += s;
    return *this;
  }
  CString& operator+=(char c) {
    m_s += c;
    return *this;
  }

  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  // Leading run of characters that are in / not in the set.
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;

  // Double-byte-aware searches; -1 when not found.
  int Find(char c, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* set) const;

  void MakeUpper();
  void MakeLower();
  void TrimLeft();
  void TrimRight();
  // The right end is trimmed before the left.
  void Trim() {
    TrimRight();
    TrimLeft();
  }
  void TrimLeft(char c);
  void TrimRight(char c);
  void TrimLeft(const char* set);
  void TrimRight(const char* set);

  int Replace(char from, char to);
  int Replace(const char* from, const char* to);
  int Remove(char c);
  int Insert(int index, char c);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);

  // The attribute counts the implicit this as argument 1, so the compiler checks the variadic
  // arguments against fmt.
  void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* fmt, va_list args);

  // Raw access for code that fills the string in place (like the C buffers of
  // the original); ReleaseBuffer(-1) cuts at the first NUL.
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string m_s;
};

// Each operator+ copies the left operand and appends the right, so neither operand is changed.
inline CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
inline CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}
inline CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
inline CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
inline CString operator+(char a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

// Compares whole byte strings, embedded NULs included; the const char* forms below count as equal
// when Compare returns 0.
inline bool operator==(const CString& a, const CString& b) {
  return a.str() == b.str();
}
inline bool operator==(const CString& a, const char* b) {
  return a.Compare(b) == 0;
}
inline bool operator==(const char* a, const CString& b) {
  return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b) {
  return !(a == b);
}
inline bool operator!=(const CString& a, const char* b) {
  return !(a == b);
}
inline bool operator!=(const char* a, const CString& b) {
  return !(b == a);
}
// std::string orders by char_traits<char>, which compares bytes as unsigned, so lead bytes of
// double-byte characters sort after every ASCII byte.
inline bool operator<(const CString& a, const CString& b) {
  return a.str() < b.str();
}
