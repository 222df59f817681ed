// Where the PC's screen goes in a window: at a whole-number scale, so that
// every pixel of the screen stays a sharp square of the display's.
#pragma once

#include "platform/common/pixel_screen.h"

namespace platform::common {

// The largest whole-number scale at which the screen fits in width by height
// pixels; 1 where not even that fits.
int wholeScale(int width, int height);

// The screen at that scale, centred in width by height pixels (black around
// it; cut off evenly on each side where the area is smaller than the screen).
PixelArea centredScreen(int width, int height);

}  // namespace platform::common
