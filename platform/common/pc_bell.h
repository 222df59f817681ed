// The PC's beep, 800 Hz for a quarter of a second, as the front ends play
// the console's bell through their tone output.
#pragma once

#include "platform/platform.h"

namespace platform::common {

inline constexpr Tone kPcBell{kBellTicks, 1491, true};

// The bell as a run of its own from start, when the console says it sounds:
// one that follows the bell before starts where that one's run ends, so the
// two play as one tone.
inline void ringPcBell(ToneOutput& tones, Nanos start) {
  tones.startRun(start);
  tones.append(kPcBell);
}

}  // namespace platform::common
