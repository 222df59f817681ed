#include "platform/common/system_clock.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// The monotonic clock measures a wait the system timed: a timer due in 50 ms
// has fired once the clock has moved on by about that much.
TEST(WindowsSystemClock, MeasuresAWaitTheSystemTimed) {
  platform::common::SystemClock clock;
  HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  ASSERT_NE(timer, nullptr);
  LARGE_INTEGER due;
  due.QuadPart = -50 * 10'000;  // 50 ms, in units of 100 ns
  platform::Nanos before = clock.now();
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  ASSERT_EQ(WaitForSingleObject(timer, INFINITE), WAIT_OBJECT_0);
  platform::Nanos waited = clock.now() - before;
  CloseHandle(timer);
  // Timers may fire up to a tick of the system's clock early.
  EXPECT_GE(waited, 34'000'000);
  EXPECT_LT(waited, 10'000'000'000);
}

TEST(WindowsSystemClock, TimeOfDayIsTheLocalTime) {
  platform::common::SystemClock clock;
  SYSTEMTIME local;
  GetLocalTime(&local);
  platform::TimeOfDay time = clock.timeOfDay();
  int seconds = time.hours * 3600 + time.minutes * 60 + time.seconds;
  int expected = local.wHour * 3600 + local.wMinute * 60 + local.wSecond;
  // A second may turn between the two readings (or the day, at midnight).
  int apart = seconds - expected;
  EXPECT_TRUE(apart == 0 || apart == 1 || seconds == 0) << apart;
  EXPECT_GE(time.hundredths, 0);
  EXPECT_LT(time.hundredths, 100);
}

}  // namespace
