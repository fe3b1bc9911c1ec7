// Deadlines of the tests, stretched for slow builds: the sanitizer run sets
// QN_TEST_TIME_SCALE (a whole factor, 1 when unset or not a number >= 1).
#pragma once

int TestTimeScale();
// seconds times the scale.
int ScaledSeconds(int seconds);
