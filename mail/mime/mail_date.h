// The date of a mail: RFC 822, asctime and "15-Jun-2004" layouts, with zones.
#pragma once
#include <ctime>

// True and time set to the instant (seconds since 1970 UT) the text names; false
// when no layout reads it, a field is out of range, or the instant does not fit a
// signed 32-bit count. The result does not depend on the process's time zone.
bool ParseMailDate(const char* text, time_t& time);
