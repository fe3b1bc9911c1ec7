#include "platform/timezone.h"

#include <cstdlib>
#include <ctime>
#include <mutex>

namespace tz {

void SetupProcessTimeZone() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!std::getenv("TZ")) setenv("TZ", "JST-9", 0);
    tzset();
  });
}

namespace {

// Every program or module that links this file gets the set-up when it is
// loaded, before it can serve a request.
const bool g_setAtLoad = (SetupProcessTimeZone(), true);

}  // namespace

}  // namespace tz
