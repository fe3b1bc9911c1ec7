// Local time of an instant, as localtime_r gives it. glibc's localtime_r
// takes one process-wide lock on every call, so request threads that each
// write many dates (a list page's rows) wait on one another. Where the
// process zone is a fixed offset (a TZ such as the built-in "JST-9": a name
// and an offset, no daylight-saving part and no zone file of that name) the
// time is worked out here, without the lock; every other zone goes to
// localtime_r. The zone is looked at again whenever TZ or the zone globals
// change; a process that sets TZ calls tzset() before converting (POSIX).
#pragma once
#include <ctime>

namespace tz {

// localtime_r(&time, &local): false where that has no result.
bool ToLocalTime(time_t time, struct tm& local);

// Whether ToLocalTime takes the lock-free path for the zone now set.
bool ZoneIsFixedOffset();

// The offset east of UTC, in seconds, of the zone now set where it is a
// fixed one; false otherwise. Texts of local times made under one offset
// hold as long as the zone keeps it.
bool FixedZoneOffset(long& east);

}  // namespace tz
