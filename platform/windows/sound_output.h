// The game's tones on Windows: the square wave through the system's audio,
// or silence where there is no device or the game is muted (the game keeps
// the time either way).
#pragma once

#include <memory>

#include "platform/common/front_end.h"
#include "platform/platform.h"

namespace platform::windows {

class SoundOutput : public ToneOutput {
 public:
  // Whether tones are heard: a device can be opened and the game is not muted.
  virtual bool heard() const = 0;
  // The PC's bell tone from start, over whatever plays.
  virtual void bell(Nanos start) = 0;
  // Muting silences what plays at once; the game's timing is the same.
  virtual void setMuted(bool muted) = 0;
  virtual bool muted() const = 0;
};

std::unique_ptr<SoundOutput> openSoundOutput(Clock& clock, const common::SoundOptions& sound);

}  // namespace platform::windows
