#include "platform/common/system_clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace platform::common {

#ifdef _WIN32

// The performance counter, whose frequency is fixed at boot; split, so that a
// counter of several days at 10 MHz does not overflow.
Nanos SystemClock::now() {
  static const long long frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart / frequency * 1'000'000'000 +
         counter.QuadPart % frequency * 1'000'000'000 / frequency;
}

TimeOfDay SystemClock::timeOfDay() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10};
}

#else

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
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 10'000'000)};
}

#endif

}  // namespace platform::common
