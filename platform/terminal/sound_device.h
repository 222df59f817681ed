// Tone output on the player's sound device through SDL2's audio callback.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform::terminal {

// Never null: where no device opens, the tones are dropped silently and the
// game's timing, which never depends on the device, is unchanged.
std::unique_ptr<ToneOutput> openSoundDevice();

}  // namespace platform::terminal
