/*
 * Turns the instant into local time once, in the constructor, and records whether that worked.
 * Each text getter then prints m_local with strftime and a fixed pattern, or returns "" when the
 * conversion failed. WriteShortDateTime writes four-digit years digit by digit and sends any other
 * year through the strftime path.
 */
#include "base/date_time_format.h"

#include <algorithm>
#include <cstring>

#include "platform/local_time.h"
#include "platform/timezone.h"

namespace {

const char kShortDate[] = "%Y/%m/%d";
// "%Y年%m月%d日": none of these Shift_JIS bytes is a '%'.
const char kLongDate[] = "%Y\x94\x4e%m\x8c\x8e%d\x93\xfa";
const char kTimeWithSeconds[] = "%H:%M:%S";
const char kTime[] = "%H:%M";

}  // namespace

CDateTimeFormat::CDateTimeFormat(time_t time) : m_time(time) {
  // Done at load already; the call ties the set-up to every user of local time.
  tz::SetupProcessTimeZone();
  // m_valid guards every later read of m_local.
  m_valid = tz::ToLocalTime(m_time, m_local);
}

CString CDateTimeFormat::Format(const char* pattern) const {
  if (!m_valid) return CString();
  char text[128];
  // strftime returns 0 when the text does not fit in 128 bytes, and that gives an empty string.
  size_t n = strftime(text, sizeof text, pattern, &m_local);
  return n ? CString(text, int(n)) : CString();
}

CString CDateTimeFormat::GetDateText(bool longForm) const {
  return Format(longForm ? kLongDate : kShortDate);
}

CString CDateTimeFormat::GetTimeText(bool withSeconds) const {
  return Format(withSeconds ? kTimeWithSeconds : kTime);
}

namespace {

char* PutTwoDigits(char* out, int value) {
  out[0] = char('0' + value / 10);
  out[1] = char('0' + value % 10);
  return out + 2;
}

}  // namespace

size_t CDateTimeFormat::WriteShortDateTime(char (&out)[kShortDateTimeSize]) const {
  out[0] = '\0';
  if (!m_valid) return 0;
  const int year = m_local.tm_year + 1900;
  // Years outside 1000–9999 do not fit the two two-digit writes, so they take the strftime text
  // instead.
  if (year < 1000 || year > 9999) {
    const CString text = GetDateTimeText(false);
    // Cut to 47 bytes so the NUL always fits.
    const size_t n = std::min(size_t(text.GetLength()), kShortDateTimeSize - 1);
    std::memcpy(out, text.c_str(), n);
    out[n] = '\0';
    return n;
  }
  // 2026 is written as 20 and then 26, giving "2026/12/14 23:21:59", which is 19 bytes.
  char* p = PutTwoDigits(PutTwoDigits(out, year / 100), year % 100);
  *p++ = '/';
  p = PutTwoDigits(p, m_local.tm_mon + 1);
  *p++ = '/';
  p = PutTwoDigits(p, m_local.tm_mday);
  *p++ = ' ';
  p = PutTwoDigits(p, m_local.tm_hour);
  *p++ = ':';
  p = PutTwoDigits(p, m_local.tm_min);
  *p++ = ':';
  p = PutTwoDigits(p, m_local.tm_sec);
  *p = '\0';
  return size_t(p - out);
}

CString CDateTimeFormat::GetDateTimeText(bool longForm) const {
  CString date = GetDateText(longForm);
  CString time = GetTimeText(true);
  // If either part is empty, the whole result is empty rather than half a text.
  if (date.IsEmpty() || time.IsEmpty()) return CString();
  return date + " " + time;
}
