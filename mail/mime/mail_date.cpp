#include "mail/mime/mail_date.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/decimal.h"
#include "platform/sjis.h"

namespace {

// The fields all three layouts share: a field a later layout does not set keeps
// what an earlier, failed layout wrote.
struct DateFields {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  int zone = 0;  // minutes east of UT
};

struct ZoneName {
  const char* name;
  int compared;
  int hours;
};

const ZoneName kZones[] = {
    {"JST", 3, 9},  {"UT", 2, 0},   {"GMT", 3, 0},  {"EST", 3, -5}, {"EDT", 3, -4}, {"CST", 3, -6},
    {"CDT", 3, -5}, {"MST", 3, -7}, {"MDT", 3, -6}, {"PST", 3, -8}, {"PDT", 3, -7},
};

// Index i stands for (i - 12) hours.
const char kMilitary[] = "MLKIHGFEDCBAZNOPQRSTUVWXY";

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool IsSpace(char c) {
  return isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

const char* SkipBlanks(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

// The decimal integer at p (leading blanks and a sign allowed, 0 without digits),
// held to a range where no later arithmetic can overflow.
int Integer(const char* p) {
  decimal::Rules rules;
  rules.min = -999999999;
  rules.max = 999999999;
  int64_t n = 0;
  return decimal::Parse(p, rules, &n) ? int(n) : 0;
}

// The text after the next ' ' with its blanks skipped, or null when there is none.
const char* NextField(const char* p) {
  p = strchr(p, ' ');
  return p ? SkipBlanks(p) : nullptr;
}

bool ReadMonth(const char* p, int& month) {
  for (int i = 0; i < 12; ++i) {
    if (strlen(p) >= 3 && sjis::CompareNoCase(p, 3, kMonths[i], 3) == 0) {
      month = i + 1;
      return true;
    }
  }
  return false;
}

bool ReadYear(const char* p, int& year) {
  year = Integer(p);
  if (year >= 1901) return true;
  if (year >= 100 || year < 0) return false;
  year += year < 90 ? 2000 : 1900;
  return true;
}

bool ReadTime(const char* p, DateFields& f) {
  if (!*p) return false;
  f.hour = Integer(p);
  const char* colon = strchr(p, ':');
  if (colon) {
    f.minute = Integer(colon + 1);
    colon = strchr(colon + 1, ':');
    if (colon) f.second = Integer(colon + 1);
  }
  return true;
}

// The digits of a numeric zone after its sign: "0900", or hours alone ("9").
// A second sign ("+-0900") makes no zone; a long number is held at nine
// digits, so the minutes always fit.
int NumericOffset(const char* p) {
  decimal::Rules rules;
  rules.sign = false;
  rules.min = 0;
  rules.max = 999999999;
  int64_t n = 0;
  if (!decimal::Parse(p, rules, &n)) return 0;
  return int(n < 100 ? n * 60 : n / 100 * 60 + n % 100);
}

void ReadZone(const char* p, int& zone) {
  if (*p == '"') ++p;
  if (*p != '+' && *p != '-') {
    for (const ZoneName& z : kZones) {
      if (strlen(p) >= size_t(z.compared) &&
          sjis::CompareNoCase(p, size_t(z.compared), z.name, size_t(z.compared)) == 0) {
        zone = z.hours * 60;
        p += z.compared;
        if (*p != '+' && *p != '-') return;
        break;
      }
    }
  }
  if (*p == '+' || IsDigit(*p)) {
    zone += NumericOffset(*p == '+' ? p + 1 : p);
  } else if (*p == '-') {
    zone -= NumericOffset(p + 1);
  } else if (isalpha(static_cast<unsigned char>(*p)) && (!p[1] || p[1] == ' ' || p[1] == '"')) {
    const char* letter = strchr(kMilitary, sjis::ToUpperAscii(*p));
    if (letter) zone = int(letter - kMilitary - 12) * 60;
  }
}

// After the time at p: a zone after the next space, if there is one.
void ReadZoneAfter(const char* p, int& zone) {
  p = NextField(p);
  if (p) ReadZone(p, zone);
}

// Tue, 15 Jun 2004 10:20:30 +0900 (the weekday, whatever it says, is passed over)
bool ReadRfc822(const char* p, DateFields& f) {
  if (!IsDigit(*p) && !(p = NextField(p))) return false;
  f.day = Integer(p);
  if (!(p = NextField(p)) || !ReadMonth(p, f.month)) return false;
  if (!(p = NextField(p)) || !ReadYear(p, f.year)) return false;
  if (!(p = NextField(p)) || !ReadTime(p, f)) return false;
  ReadZoneAfter(p, f.zone);
  return true;
}

// Tue Jun 15 10:20:30 2004
bool ReadAsctime(const char* p, DateFields& f) {
  if (!(p = NextField(p)) || !ReadMonth(p, f.month)) return false;
  if (!(p = NextField(p))) return false;
  f.day = Integer(p);
  if (!(p = NextField(p)) || !ReadTime(p, f)) return false;
  if (!(p = NextField(p)) || !ReadYear(p, f.year)) return false;
  ReadZoneAfter(p, f.zone);
  return true;
}

// 15-Jun-2004 (midnight)
bool ReadDashed(const char* p, DateFields& f) {
  f.day = Integer(p);
  const char* dash = strchr(p, '-');
  if (!dash || !ReadMonth(dash + 1, f.month)) return false;
  dash = strchr(dash + 1, '-');
  return dash && ReadYear(dash + 1, f.year);
}

bool IsValid(const DateFields& f) {
  if (f.year < 1970 || f.year > 2038) return false;
  if (f.year == 2038 && (f.month > 1 || f.day > 18)) return false;
  return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31;
}

}  // namespace

bool ParseMailDate(const char* text, time_t& time) {
  if (!text) return false;
  DateFields f;
  if (!ReadRfc822(text, f) && !ReadAsctime(text, f) && !ReadDashed(text, f)) return false;
  if (!IsValid(f)) return false;
  // The fields are the zone's wall clock: read them as UT, then take the zone off.
  struct tm tm = {};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  errno = 0;
  int64_t t = timegm(&tm);
  if (t == -1 && errno != 0) return false;
  t -= int64_t(f.zone) * 60;
  if (t < INT32_MIN || t > INT32_MAX) return false;
  time = time_t(t);
  return true;
}
