// The console services, built over the platform seam and wired to each other
// once: each screen receives only the ones it uses, by reference, and none of
// them hands the platform on.
#pragma once

#include "console/bell.h"
#include "console/files.h"
#include "console/key_queue.h"
#include "console/key_wait.h"
#include "console/line_input.h"
#include "console/music_player.h"
#include "console/random_source.h"
#include "console/shutdown.h"
#include "console/text_screen.h"
#include "platform/platform.h"

namespace console {

struct Console {
  Console(platform::Platform& platform, platform::Storage& storage)
      : screen(platform.startCursor),
        keyWait(platform.keyboard, platform.clock, platform.display, screen, keys,
                platform.startTime),
        music(keyWait, platform.tone),
        bell(music, keyWait, screen, platform.display),
        input(screen, keys, keyWait, bell),
        shutdown(screen, keys, keyWait, music, platform.display, platform.interactive),
        files(storage) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  TextScreen screen;
  KeyQueue keys;
  KeyWait keyWait;
  MusicPlayer music;
  RandomSource random;
  Bell bell;
  LineInput input;
  Shutdown shutdown;
  Files files;
};

}  // namespace console
