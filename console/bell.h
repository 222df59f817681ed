// The console bell: the beep waits until the music has finished, then shows
// the screen and rings the display's bell, once until the game next sleeps
// for keys.
#pragma once

#include "console/key_wait.h"
#include "console/music_player.h"
#include "platform/platform.h"

namespace console {

class Bell {
 public:
  Bell(MusicPlayer& music, KeyWait& keyWait, platform::Display& display)
      : music_(music), keyWait_(keyWait), display_(display) {}

  void beep();

 private:
  MusicPlayer& music_;
  KeyWait& keyWait_;
  platform::Display& display_;
};

}  // namespace console
