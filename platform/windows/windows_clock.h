// Windows' clocks: the performance counter for every wait, the local time of
// day for the random seed.
#pragma once

#include "platform/platform.h"

namespace platform::windows {

class WindowsClock final : public Clock {
 public:
  WindowsClock();
  Nanos now() override;
  TimeOfDay timeOfDay() override;

 private:
  long long frequency_;
};

}  // namespace platform::windows
