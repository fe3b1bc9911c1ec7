#include "base/date_time_format.h"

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
  m_valid = localtime_r(&m_time, &m_local) != nullptr;
}

CString CDateTimeFormat::Format(const char* pattern) const {
  if (!m_valid) return CString();
  char text[128];
  size_t n = strftime(text, sizeof text, pattern, &m_local);
  return n ? CString(text, int(n)) : CString();
}

CString CDateTimeFormat::GetDateText(bool longForm) const {
  return Format(longForm ? kLongDate : kShortDate);
}

CString CDateTimeFormat::GetTimeText(bool withSeconds) const {
  return Format(withSeconds ? kTimeWithSeconds : kTime);
}

CString CDateTimeFormat::GetDateTimeText(bool longForm) const {
  CString date = GetDateText(longForm);
  CString time = GetTimeText(true);
  if (date.IsEmpty() || time.IsEmpty()) return CString();
  return date + " " + time;
}
