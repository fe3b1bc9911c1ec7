/*
 * Shifts the instant by the JST offset, breaks it down as UTC with the reentrant gmtime_r, and
 * prints it using the file's own day and month tables.
 */
#include "base/date_header.h"

#include <limits>

namespace {

constexpr int kJstHours = 9;
constexpr time_t kJstOffset = kJstHours * 3600;

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

CString FormatDateHeader(time_t now) {
  // Checked before the addition so that the sum cannot overflow time_t.
  if (now > std::numeric_limits<time_t>::max() - kJstOffset) return CString();
  const time_t jst = now + kJstOffset;
  struct tm t = {};
  if (!gmtime_r(&jst, &t)) return CString();
  CString text;
  // %4.4d pads years below 1000 to four digits; tm_wday and tm_mon index the name tables directly.
  text.Format("%s, %d %s %4.4d %02d:%02d:%02d +%02d00", kDayNames[t.tm_wday], t.tm_mday,
              kMonthNames[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, kJstHours);
  return text;
}
