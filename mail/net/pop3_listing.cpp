/*
 * Parses the lines of POP3 listings. A LIST or UIDL line becomes a message number and a rest, and
 * an XFLN reply becomes number, id and file name. Fields are separated by runs of blanks or tabs.
 */
#include "mail/net/pop3_listing.h"

#include <cstdlib>
#include <cstring>

#include "platform/decimal.h"

namespace {

const char kBlanks[] = " \t";

const char* SkipBlanks(const char* p) {
  return p + std::strspn(p, kBlanks);
}

// The decimal number at the start of text; 0 when there is none.
long ReadNumber(const char* text) {
  return long(decimal::ToInt64(text));
}

// The next blank-separated field; p is moved past it.
CString NextField(const char*& p) {
  p = SkipBlanks(p);
  size_t n = std::strcspn(p, kBlanks);
  CString field(p, int(n));
  p += n;
  return field;
}

}  // namespace

bool SplitListingLine(const CString& line, long& number, CString& rest) {
  int blank = line.Find(' ');
  if (blank < 0) return false;
  // Only the text before the first blank is read, so "3  abc" gives the number 3 and the rest
  // "abc".
  number = ReadNumber(line.Left(blank));
  if (number <= 0) return false;
  rest = SkipBlanks(line.c_str() + blank + 1);
  return true;
}

bool ParseXflnFields(const char* text, CXflnEntry& entry) {
  const char* p = text;
  CString number = NextField(p);
  entry.Number = ReadNumber(number);
  entry.Id = NextField(p);
  p = SkipBlanks(p);
  // A quoted name runs to the next quote and may hold blanks. For example, `2 id "a b"` gives the
  // name "a b", and an unclosed quote fails.
  if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    if (!close) return false;
    entry.FileName = CString(p + 1, int(close - p - 1));
  } else {
    entry.FileName = NextField(p);
  }
  return entry.Number > 0 && !entry.Id.IsEmpty() && !entry.FileName.IsEmpty();
}
