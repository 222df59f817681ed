#include "platform/windows/windows_clock.h"

#include <windows.h>

namespace platform::windows {

// The counter's frequency is fixed at boot and never fails to read on
// Windows XP and later.
WindowsClock::WindowsClock() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart;
}

Nanos WindowsClock::now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // Split, so that a counter of several days at 10 MHz does not overflow.
  long long seconds = counter.QuadPart / frequency_;
  long long rest = counter.QuadPart % frequency_;
  return seconds * 1'000'000'000 + rest * 1'000'000'000 / frequency_;
}

TimeOfDay WindowsClock::timeOfDay() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10};
}

}  // namespace platform::windows
