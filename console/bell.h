// The console bell: the beep waits until the music has finished, then shows
// the screen and rings one bell after it. Bells sound one after the other;
// no more than kMostBells are ever rung and not yet over, so a flood of
// refused keys rings a few bells, not thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "console/key_wait.h"
#include "console/music_player.h"
#include "console/text_screen.h"
#include "platform/platform.h"

namespace console {

class Bell {
 public:
  static constexpr std::size_t kMostBells = 4;

  Bell(MusicPlayer& music, KeyWait& keyWait, const TextScreen& screen, platform::Display& display)
      : music_(music), keyWait_(keyWait), screen_(screen), display_(display) {}

  void beep();

 private:
  void forgetEnded();

  MusicPlayer& music_;
  KeyWait& keyWait_;
  const TextScreen& screen_;
  platform::Display& display_;
  std::deque<platform::Nanos> endsAt_;  // of each bell rung and not yet over
  std::uint64_t drawingsAtLastBell_ = 0;
};

}  // namespace console
