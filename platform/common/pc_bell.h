// The bell of the front ends that have no terminal to ring one: the PC's
// beep, 800 Hz for a quarter of a second, through the tone output.
#pragma once

#include "platform/platform.h"

namespace platform::common {

inline constexpr Tone kPcBell{kBellTicks, 1491, true};

}  // namespace platform::common
