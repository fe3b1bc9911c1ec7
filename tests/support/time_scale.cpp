/*
 * Reads the test time scale from QN_TEST_TIME_SCALE, using 1 when unset or unparsable, and
 * multiplies seconds by it.
 */
#include "tests/support/time_scale.h"

#include <cstdlib>

#include "platform/decimal.h"

int TestTimeScale() {
  const char* text = std::getenv("QN_TEST_TIME_SCALE");
  int64_t scale = 1;
  if (!text || !decimal::Parse(text, decimal::DigitsOnly(1, 100), &scale)) return 1;
  return static_cast<int>(scale);
}

int ScaledSeconds(int seconds) {
  return seconds * TestTimeScale();
}
