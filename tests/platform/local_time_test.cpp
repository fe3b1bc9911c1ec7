#include "platform/local_time.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace {

// The zones the comparison runs in: zone (null: TZ unset) and whether the
// lock-free path must take it.
struct Zone {
  const char* tz;
  bool fixed;
};

const Zone kZones[] = {
    {"JST-9", true},
    {"EST5", true},
    {"UTC0", true},
    {"<+0545>-5:45", true},
    {"<-03>3", true},
    {"LMT-0:19:32", true},
    {"XYZ+24", true},
    {"XYZ-24:59:59", true},
    {"ABC-14", true},
    // A daylight-saving part, a zone file, a leap-second file, a zone file
    // with the same globals as "JST-9", and what is no plain fixed zone.
    {"EST5EDT,M3.2.0,M11.1.0", false},
    {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", false},
    {"America/New_York", false},
    {"Australia/Lord_Howe", false},
    {"Asia/Kathmandu", false},
    {"Asia/Tokyo", false},
    {"right/UTC", false},
    {"UTC", false},
    {"GMT0", false},
    {":JST-9", false},
    {"JST-9garbage", false},
    {"JS-9", false},
    {"JST-25", false},
    {"", false},
    {nullptr, false},
};

// The last instant from which localtime_r still has a result, going from
// inside (which has one) towards outside (which has none).
time_t LastConvertible(time_t inside, time_t outside) {
  struct tm local;
  while (inside != outside && inside + (outside > inside ? 1 : -1) != outside) {
    const time_t middle = inside + (outside - inside) / 2;
    if (localtime_r(&middle, &local)) {
      inside = middle;
    } else {
      outside = middle;
    }
  }
  return inside;
}

// Instants of every kind: a dense run over recent decades, a sparse one
// over the whole calendar, random ones, and both ends of what converts.
std::vector<time_t> Instants() {
  std::vector<time_t> times;
  for (time_t t = 946684800; t < 2240611200; t += 11831) times.push_back(t);  // 2000-2041
  for (time_t t = -(time_t(1) << 40); t < (time_t(1) << 40); t += 987654321) times.push_back(t);
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    times.push_back(time_t(state));
    times.push_back(time_t(state >> 20) - (time_t(1) << 43));
  }
  const time_t max = std::numeric_limits<time_t>::max();
  const time_t min = std::numeric_limits<time_t>::min();
  for (time_t edge : {LastConvertible(0, max), LastConvertible(0, min)}) {
    for (time_t d = -90000; d <= 90000; d += 1499) times.push_back(edge + d);
    for (time_t d = -3; d <= 3; ++d) times.push_back(edge + d);
  }
  for (time_t t : {time_t(0), time_t(-1), time_t(1), time_t(INT32_MAX), time_t(INT32_MIN),
                   time_t(INT32_MAX) + 1, max, min, max - 1, min + 1})
    times.push_back(t);
  return times;
}

// What differs between ToLocalTime and localtime_r at t; empty when nothing.
std::string Difference(time_t t) {
  struct tm expected = {}, got = {};
  const bool hasExpected = localtime_r(&t, &expected) != nullptr;
  const bool hasGot = tz::ToLocalTime(t, got);
  if (hasExpected != hasGot) return "result differs";
  if (!hasExpected) return "";
  const int fields[][2] = {{expected.tm_sec, got.tm_sec},    {expected.tm_min, got.tm_min},
                           {expected.tm_hour, got.tm_hour},  {expected.tm_mday, got.tm_mday},
                           {expected.tm_mon, got.tm_mon},    {expected.tm_year, got.tm_year},
                           {expected.tm_wday, got.tm_wday},  {expected.tm_yday, got.tm_yday},
                           {expected.tm_isdst, got.tm_isdst}};
  for (const auto& field : fields) {
    if (field[0] != field[1]) return "field differs";
  }
  if (expected.tm_gmtoff != got.tm_gmtoff) return "offset differs";
  if (std::strcmp(expected.tm_zone, got.tm_zone) != 0) return "zone name differs";
  return "";
}

// In this (child) process: every zone in turn, as a process that changes
// its zone and calls tzset() does. One line per fault.
std::string CompareEveryZone() {
  std::string faults;
  const std::vector<time_t> times = Instants();
  for (const Zone& zone : kZones) {
    if (zone.tz) {
      setenv("TZ", zone.tz, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    const std::string name = zone.tz ? zone.tz : "(unset)";
    if (tz::ZoneIsFixedOffset() != zone.fixed) faults += name + ": path taken differs\n";
    int differing = 0;
    for (time_t t : times) {
      const std::string difference = Difference(t);
      if (difference.empty() || ++differing > 3) continue;
      faults += name + " at " + std::to_string(t) + ": " + difference + "\n";
    }
  }
  return faults;
}

// Zones are changed in a child process of its own: other tests of this
// program read local time.
TEST(LocalTimeTest, SameAsTheLibraryInEveryZoneAndInstant) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    const std::string faults = CompareEveryZone();
    const bool written = write(fds[1], faults.data(), faults.size()) == ssize_t(faults.size());
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  std::string faults;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) faults.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(faults, "");
}

}  // namespace
