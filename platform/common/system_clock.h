// The system's clocks: monotonic time for every wait, local time of day
// (through the C library, so a faked clock is seen too; on Windows the
// performance counter and the local time).
#pragma once

#include "platform/platform.h"

namespace platform::common {

class SystemClock final : public Clock {
 public:
  Nanos now() override;
  TimeOfDay timeOfDay() override;
};

}  // namespace platform::common
