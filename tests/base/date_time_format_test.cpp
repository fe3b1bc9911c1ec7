/*
 * Checks date and time text for fixed instants in Japan Standard Time, which the process zone is
 * forced to before any test runs. CDateTimeFormat is tested for its short and long date, time and
 * combined forms. WriteShortDateTime must match the combined short text byte for byte, and every
 * text must be empty when an instant has no local time. FormatDateHeader must give mail header
 * dates with English names and a +0900 offset, even while the process zone is another one.
 */
#include "base/date_time_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "base/date_header.h"
#include "platform/timezone.h"

namespace {

// Local times in these tests are Japan Standard Time, whatever the runner has.
const bool g_japanTime = [] {
  // JST-9 is the POSIX form for nine hours ahead of UTC, and setting it in a static initializer
  // puts it in place before any test body runs.
  setenv("TZ", "JST-9", 1);
  tz::SetupProcessTimeZone();
  tzset();
  return true;
}();

const time_t k2026Dec14 = 1797258119;  // 2026-12-14 14:21:59 UTC
const time_t k2005Jun03 = 1117757107;  // 2005-06-03 00:05:07 UTC
const time_t k2026Dec31 = 1798729200;  // 2026-12-31 15:00:00 UTC
const time_t k2040Feb29 = 2214129600;  // 2040-02-29 12:00:00 UTC, past 32 bits

}  // namespace

// "年", "月", "日" in Shift_JIS.
const char kYear[] = "\x94\x4e";
const char kMonth[] = "\x8c\x8e";
const char kDay[] = "\x93\xfa";

TEST(DateTimeFormatTest, FixedInstantsInJapanTime) {
  struct Case {
    time_t t;
    const char *year, *month, *day, *time;
  } cases[] = {
      {0, "1970", "01", "01", "09:00:00"},
      {k2026Dec14, "2026", "12", "14", "23:21:59"},
      {k2005Jun03, "2005", "06", "03", "09:05:07"},
      {k2026Dec31, "2027", "01", "01", "00:00:00"},  // the next day in Japan
      {k2040Feb29, "2040", "02", "29", "21:00:00"},
  };
  for (const Case& c : cases) {
    CDateTimeFormat f(c.t);
    CString date = CString(c.year) + "/" + c.month + "/" + c.day;
    CString longDate = CString(c.year) + kYear + c.month + kMonth + c.day + kDay;
    EXPECT_EQ(f.GetDateText(FALSE), date) << c.t;
    EXPECT_EQ(f.GetDateText(TRUE), longDate) << c.t;
    EXPECT_EQ(f.GetTimeText(TRUE), c.time) << c.t;
    // The short time is the first five characters, so 23:21:59 gives 23:21.
    EXPECT_EQ(f.GetTimeText(FALSE), CString(c.time).Left(5)) << c.t;
    EXPECT_EQ(f.GetDateTimeText(FALSE), date + " " + c.time) << c.t;
    EXPECT_EQ(f.GetDateTimeText(TRUE), longDate + " " + c.time) << c.t;
  }
}

// The largest time_t lies past any year a broken-down time can hold, so there is no local time and
// each text comes back empty.
TEST(DateTimeFormatTest, InstantWithoutLocalTimeGivesEmptyTexts) {
  CDateTimeFormat f(std::numeric_limits<time_t>::max());
  EXPECT_EQ(f.GetDateText(FALSE), "");
  EXPECT_EQ(f.GetTimeText(TRUE), "");
  EXPECT_EQ(f.GetDateTimeText(FALSE), "");
}

// The list's quick short form must be the strftime text, also for years that
// are not four digits long, and empty where there is no local time.
TEST(DateTimeFormatTest, ShortFormWrittenAsTheSystemTextIs) {
  const time_t kYear999 = -30610224000 - 9 * 3600;  // 1000-01-01 00:00:00 in Japan
  const time_t kYear10000 = 253402300800;           // 10000-01-01 09:00:00 in Japan
  const time_t instants[] = {0,
                             k2026Dec14,
                             k2005Jun03,
                             k2026Dec31,
                             k2040Feb29,
                             kYear999,
                             kYear999 - 1,
                             kYear10000,
                             kYear10000 - 9 * 3600 - 1,
                             -1,
                             std::numeric_limits<time_t>::max()};
  for (time_t t : instants) {
    CDateTimeFormat f(t);
    char text[CDateTimeFormat::kShortDateTimeSize];
    // The returned count is used as the length, and the check below makes sure the terminating
    // zero sits right after it.
    const size_t n = f.WriteShortDateTime(text);
    EXPECT_EQ(CString(text, int(n)), f.GetDateTimeText(FALSE)) << t;
    EXPECT_EQ(std::strlen(text), n) << t;
  }
  char text[CDateTimeFormat::kShortDateTimeSize];
  // kYear999 - 1 is 0999-12-31 23:59:59 in Japan, and its year stays three digits, so 3 + 1 + 2 +
  // 1 + 2 + 1 + 8 gives 18 bytes.
  EXPECT_EQ(CDateTimeFormat(kYear999 - 1).WriteShortDateTime(text), 18u) << "year 999 is short";
}

TEST(DateHeaderTest, JapanTimeWithEnglishNames) {
  struct Case {
    time_t t;
    const char* text;
  } cases[] = {
      {k2026Dec14, "Mon, 14 Dec 2026 23:21:59 +0900"},
      {k2005Jun03, "Fri, 3 Jun 2005 09:05:07 +0900"},
      {k2026Dec31, "Fri, 1 Jan 2027 00:00:00 +0900"},
      {k2040Feb29, "Wed, 29 Feb 2040 21:00:00 +0900"},
  };
  // The day of the month has no leading zero, as 3 Jun shows, while the time fields keep two
  // digits.
  for (const Case& c : cases) EXPECT_EQ(FormatDateHeader(c.t), c.text) << c.t;
  EXPECT_EQ(FormatDateHeader(std::numeric_limits<time_t>::max()), "");
}

TEST(DateHeaderTest, SameTextWhateverTheProcessZone) {
  // Nothing else runs in this program while the zone is changed here.
  setenv("TZ", "EST5", 1);
  // tzset makes the C library read TZ again; the zone is set back before the check, so later tests
  // still run in Japan time even if the check fails.
  tzset();
  CString text = FormatDateHeader(k2026Dec14);
  setenv("TZ", "JST-9", 1);
  tzset();
  EXPECT_EQ(text, "Mon, 14 Dec 2026 23:21:59 +0900");
}
