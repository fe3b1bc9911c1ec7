#include "platform/local_time.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tz {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The zone as this thread last found it, and what it was found from.
struct FixedZone {
  bool found = false;
  bool hasValue = false;       // whether TZ was set then
  std::string tzValue;         // TZ then
  const char* name = nullptr;  // tzname[0] then
  long west = 0;               // timezone then
  int daylight = -1;           // daylight then
  bool fixed = false;
  long east = 0;  // seconds east of UTC, when fixed
};

thread_local FixedZone t_zone;

// 1-2 digits at p, at most max; p moves past them.
bool ReadPart(const char*& p, int max, int& value) {
  if (*p < '0' || *p > '9') return false;
  value = *p++ - '0';
  if (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
  return value <= max;
}

// A POSIX zone of a name and an offset and nothing else: "JST-9",
// "<+0545>-5:45", "LMT-0:19:32". name gets the name, east the offset.
bool ParseFixedZone(const char* p, std::string& name, long& east) {
  const char* start = p;
  if (*p == '<') {
    start = ++p;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
           *p == '+' || *p == '-')
      ++p;
    if (*p != '>') return false;
    name.assign(start, p++);
  } else {
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) ++p;
    name.assign(start, p);
  }
  if (name.size() < 3) return false;
  // POSIX counts west: "-9" is nine hours east.
  long sign = -1;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? 1 : -1;
  int hours = 0, minutes = 0, seconds = 0;
  if (!ReadPart(p, 24, hours)) return false;
  if (*p == ':' && !ReadPart(++p, 59, minutes)) return false;
  if (*p == ':' && !ReadPart(++p, 59, seconds)) return false;
  east = sign * (hours * 3600L + minutes * 60L + seconds);
  return *p == '\0';
}

// Whether a zone file of that name exists where the C library looks.
bool ZoneFileExists(const char* value) {
  const char* dir = std::getenv("TZDIR");
  for (const char* folder :
       {dir, "/usr/share/zoneinfo", "/usr/lib/zoneinfo", "/usr/share/lib/zoneinfo"}) {
    if (!folder || !*folder) continue;
    if (access((std::string(folder) + "/" + value).c_str(), F_OK) == 0) return true;
  }
  return false;
}

// The zone from TZ, checked against what tzset() made of it.
void FindZone(const char* value, FixedZone& zone) {
  zone = FixedZone();
  zone.found = true;
  zone.name = tzname[0];
  zone.west = timezone;
  zone.daylight = daylight;
  if (!value) return;
  zone.hasValue = true;
  zone.tzValue = value;
  std::string name;
  long east = 0;
  if (!ParseFixedZone(value, name, east) || ZoneFileExists(value)) return;
  zone.fixed = daylight == 0 && timezone == -east && tzname[0] && tzname[1] == tzname[0] &&
               name == tzname[0];
  zone.east = east;
}

// The zone now set, found again when TZ or the globals tzset() sets changed.
const FixedZone& CurrentZone() {
  const char* value = std::getenv("TZ");
  FixedZone& zone = t_zone;
  const bool same = zone.found && (value ? zone.hasValue && zone.tzValue == value : !zone.hasValue);
  if (!same || zone.name != tzname[0] || zone.west != timezone || zone.daylight != daylight) {
    FindZone(value, zone);
  }
  return zone;
}

// Instants this near 1970 have a year that fits struct tm in any zone.
constexpr time_t kSafeRange = time_t(1) << 50;

bool IsLeapYear(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The year, month (1-12), day and day of the year (0-365) of a day count
// since 1970-01-01, in the proleptic Gregorian calendar.
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day, int& yearDay) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
  month = int(shifted < 10 ? shifted + 3 : shifted - 9);
  year = yearOfEra + era * 400 + (month <= 2);
  // dayOfYear counts from March 1st.
  yearDay = int(month <= 2 ? dayOfYear - 306 : dayOfYear + 59 + IsLeapYear(year));
}

bool FitsTmYear(int64_t year) {
  return year - 1900 >= INT_MIN && year - 1900 <= INT_MAX;
}

// The broken-down time at east seconds from UTC; false where its year (or
// the UTC year, as the C library also works that out) does not fit.
bool BreakDown(time_t time, long east, struct tm& out) {
  int64_t days = time / kSecondsPerDay;
  int64_t rest = time % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  int64_t year = 0;
  int month = 0, day = 0, yearDay = 0;
  if (time < -kSafeRange || time > kSafeRange) {
    CivilFromDays(days, year, month, day, yearDay);
    if (!FitsTmYear(year)) return false;
  }
  rest += east;
  for (; rest < 0; rest += kSecondsPerDay) --days;
  for (; rest >= kSecondsPerDay; rest -= kSecondsPerDay) ++days;
  CivilFromDays(days, year, month, day, yearDay);
  if (!FitsTmYear(year)) return false;
  out.tm_year = int(year - 1900);
  out.tm_mon = month - 1;
  out.tm_mday = day;
  out.tm_yday = yearDay;
  out.tm_wday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.tm_hour = int(rest / 3600);
  out.tm_min = int(rest / 60 % 60);
  out.tm_sec = int(rest % 60);
  return true;
}

}  // namespace

bool ToLocalTime(time_t time, struct tm& local) {
  const FixedZone& zone = CurrentZone();
  if (!zone.fixed) return localtime_r(&time, &local) != nullptr;
  if (!BreakDown(time, zone.east, local)) return false;
  local.tm_isdst = 0;
  local.tm_gmtoff = zone.east;
  local.tm_zone = zone.name;
  return true;
}

bool ZoneIsFixedOffset() {
  return CurrentZone().fixed;
}

bool FixedZoneOffset(long& east) {
  const FixedZone& zone = CurrentZone();
  east = zone.east;
  return zone.fixed;
}

}  // namespace tz
