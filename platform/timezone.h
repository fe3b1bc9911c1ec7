// The process time zone. Local times of this system are Japan Standard Time
// unless the environment names a zone; the set-up runs once, before any
// request thread, because changing the environment races with every reader.
#pragma once

namespace tz {

// Puts TZ=JST-9 into the environment when it holds no TZ, then tzset().
// Runs its work only at the first call; later calls do nothing.
void SetupProcessTimeZone();

}  // namespace tz
