/*
 * Reads a POSIX clock afresh on each call and keeps no state between calls.
 */
#include "platform/common/system_clock.h"

#include <time.h>

namespace platform::common {

Nanos SystemClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

TimeOfDay SystemClock::timeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // The division truncates, so hundredths stay within 0-99: 999,999,999 ns gives 99.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 10'000'000)};
}

}  // namespace platform::common
