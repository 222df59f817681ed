// The one way the game waits: it shows the screen, then sleeps in the
// platform until a deadline or until keys arrive, which join the key queue.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "console/key_queue.h"
#include "console/text_screen.h"
#include "platform/platform.h"

namespace console {

class KeyWait {
 public:
  KeyWait(platform::Keyboard& keyboard, platform::Clock& clock, platform::Display& display,
          TextScreen& screen, KeyQueue& keys, std::optional<platform::TimeOfDay> startTime = {})
      : keyboard_(keyboard),
        clock_(clock),
        display_(display),
        screen_(screen),
        keys_(keys),
        startTime_(startTime) {}

  platform::Nanos now() { return clock_.now(); }
  platform::TimeOfDay timeOfDay() { return clock_.timeOfDay(); }
  // The time of day as the program started (for the random seed).
  platform::TimeOfDay timeOfDayAtStart() { return startTime_ ? *startTime_ : timeOfDay(); }

  // Presents the screen, then sleeps until the deadline (none: no time limit)
  // or until keys arrive; returns how many were pressed.
  std::size_t wait(std::optional<platform::Nanos> deadline);
  // Queues the keys the platform already holds, without sleeping.
  std::size_t collectPendingKeys();
  // Sleeps until the deadline; other keys are queued meanwhile, and a break
  // key stops the program (BreakStop).
  void sleepUntil(platform::Nanos deadline);

  // Shows the screen as it stands and starts a key wait on it: keys pressed
  // before stay typed ahead, and a key pressed from now on ends the
  // waitForKey that follows, also one pressed while a bell in between waits
  // for the music.
  void startKeyWait();
  // The key wait: sleeps until the next new key press, which stays queued.
  void waitForKey();

  void present();

 private:
  platform::Keyboard& keyboard_;
  platform::Clock& clock_;
  platform::Display& display_;
  TextScreen& screen_;
  KeyQueue& keys_;
  std::optional<platform::TimeOfDay> startTime_;
  bool keyWaitStarted_ = false;
  bool pressedSinceStart_ = false;

  std::size_t take(std::vector<platform::Key> keys);
};

}  // namespace console
