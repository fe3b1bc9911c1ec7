// Date and time texts for people (session record, message dates), in the
// process's local time zone with this system's fixed patterns:
//   short date "2026/12/14", long date "2026年12月14日" (Shift_JIS),
//   time "23:21:59", or "23:21" without seconds.
#pragma once
#include <ctime>

#include "platform/cstring.h"
#include "platform/types.h"

class CDateTimeFormat {
 public:
  // Room for the short date and time of any year and its NUL.
  static constexpr size_t kShortDateTimeSize = 48;

  explicit CDateTimeFormat(time_t time);

  // "" when the instant has no local time (far outside the calendar).
  CString GetDateText(bool longForm) const;
  CString GetTimeText(bool withSeconds) const;
  // Date, one blank, time with seconds.
  CString GetDateTimeText(bool longForm) const;
  // The short form of GetDateTimeText into out; its length, 0 when it has
  // none. A list writes one on every row: four-digit years skip strftime.
  size_t WriteShortDateTime(char (&out)[kShortDateTimeSize]) const;

 private:
  CString Format(const char* pattern) const;

  time_t m_time;
  bool m_valid = false;
  struct tm m_local = {};
};
