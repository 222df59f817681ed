// The VGA's blink clock, counted in frames of 70 Hz from monotonic time:
// blinking text is shown for 16 frames and hidden for 16, the cursor shown
// for 8 and hidden for 8.
#pragma once

#include "platform/platform.h"

namespace platform::common {

struct BlinkPhase {
  bool textShown = true;
  bool cursorShown = true;
  bool operator==(const BlinkPhase&) const = default;
};

BlinkPhase blinkPhaseAt(Nanos now);

// The first moment after now at which the phase of the cursor (with
// cursor) or of blinking text (without) changes.
Nanos nextBlinkChange(Nanos now, bool cursor);

}  // namespace platform::common
