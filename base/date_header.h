// The value of an outgoing Date header: the instant in Japan Standard Time,
// "Mon, 14 Dec 2026 23:21:59 +0900", with English names whatever the locale.
// Worked out from UTC plus nine hours, so the process time zone and the
// environment are never touched while requests run.
#pragma once
#include <ctime>

#include "platform/cstring.h"

// "" when the instant lies outside the calendar.
CString FormatDateHeader(time_t now);
