// Date header texts to instants, in every layout and zone, whatever the
// process's own time zone is.
#include "mail/mime/mail_date.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>

namespace {

const time_t k20040615_102030 = 1087294830;  // 2004-06-15 10:20:30 UT

struct DateCase {
  std::string text;
  bool ok;
  time_t expected;
};

const DateCase kCases[] = {
    // The three layouts.
    {"Tue, 15 Jun 2004 10:20:30 +0900", true, k20040615_102030 - 9 * 3600},
    {"Mon, 15 Jun 2004 01:20:30 GMT", true, k20040615_102030 - 9 * 3600},
    {"15 Jun 04 10:20 JST", true, k20040615_102030 - 9 * 3600 - 30},
    {"Tue Jun 15 10:20:30 2004", true, k20040615_102030},
    {"Tue Jun 15 10:20:30 2004 +0900", true, k20040615_102030 - 9 * 3600},
    {"15-Jun-2004", true, 1087257600},
    {"15 jUN 2004 10:20:30", true, k20040615_102030},
    // Zones.
    {"15 Jun 2004 10:20:30 UTC", true, k20040615_102030},
    {"15 Jun 2004 10:20:30 GMT+9", true, k20040615_102030 - 540 * 60},
    {"15 Jun 2004 10:20:30 EST5EDT", true, k20040615_102030 + 300 * 60},
    {"15 Jun 2004 10:20:30 pdt", true, k20040615_102030 + 420 * 60},
    {"15 Jun 2004 10:20:30 z", true, k20040615_102030},
    {"15 Jun 2004 10:20:30 J", true, k20040615_102030},
    {"15 Jun 2004 10:20:30 A", true, k20040615_102030 + 60 * 60},
    {"15 Jun 2004 10:20:30 Y", true, k20040615_102030 - 12 * 3600},
    {"15 Jun 2004 10:20:30 -0130", true, k20040615_102030 + 90 * 60},
    {"15 Jun 2004 10:20:30 +9", true, k20040615_102030 - 540 * 60},
    {"15 Jun 2004 10:20:30 \"+0900\"", true, k20040615_102030 - 540 * 60},
    {"15 Jun 2004 10:20:30 (JST)", true, k20040615_102030},
    // Hostile numeric zones: a second sign makes no offset, a long one is
    // held at nine digits and then takes the instant out of range.
    {"15 Jun 2004 10:20:30 +-999999999", true, k20040615_102030},
    {"15 Jun 2004 10:20:30 --999999999", true, k20040615_102030},
    {"15 Jun 2004 10:20:30 GMT+-2147483648", true, k20040615_102030},
    {"15 Jun 2004 10:20:30 -98765432109876543210", false, 0},
    // Years and the limits of a 32-bit count.
    {"1 Jun 37 00:00 GMT", true, 2127427200},
    {"18 Jan 38 0:0 GMT", true, 2147385600},
    {"19 Jan 2038 00:00 GMT", false, 0},
    {"1 Feb 2038 00:00 GMT", false, 0},
    {"1 Jun 40 00:00 GMT", false, 0},
    {"1 Jan 1969 12:00 GMT", false, 0},
    {"1 Jan 0150 12:00 GMT", false, 0},
    {"18 Jan 2038 23:59:59 -1200", false, 0},  // past 2^31 - 1 once the zone is taken off
    {"1 Jan 1970 00:00 +0900", true, -9 * 3600},
    // A number too long to be a field is held at nine digits.
    {"1 Jan 1970 00:00:98765432109876543210 GMT", true, 999999999},
    {"1 Jan 1970 00:00:-98765432109876543210 GMT", true, -999999999},
    // Missing or broken parts.
    {"15 Jun 2004", false, 0},
    {"Tue, 15 Jun", false, 0},
    {"15 Foo 2004 10:20:30", false, 0},
    {"32 Jun 2004 10:20:30", false, 0},
    {"", false, 0},
    {"garbage", false, 0},
};

class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* tz) {
    const char* old = getenv("TZ");
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZoneScope() {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool m_had;
  std::string m_old;
};

TEST(ParseMailDateTest, SameInstantInEveryProcessZone) {
  for (const char* tz :
       {"JST-9", "UTC0", "EST5EDT,M3.2.0,M11.1.0", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
    TimeZoneScope zone(tz);
    for (const DateCase& c : kCases) {
      time_t t = 12345;
      EXPECT_EQ(ParseMailDate(c.text.c_str(), t), c.ok) << c.text << " in " << tz;
      if (c.ok) {
        EXPECT_EQ(t, c.expected) << c.text << " in " << tz;
      }
    }
  }
}

}  // namespace
