// What the front ends that draw the PC's screen as pixels (the window, the
// browser) share: the screen they show, the PC's bell through their tone
// output, and the wait for keys that sleeps until an event, the deadline or
// the next blink. A front end adds only taking in its events, sleeping and
// showing the pixels.
#pragma once

#include <optional>
#include <vector>

#include "platform/common/pixel_screen.h"
#include "platform/common/system_clock.h"
#include "platform/platform.h"

namespace platform::common {

class PixelFrontEnd : public Display, public Keyboard {
 public:
  // The screen shows the cells alone: nothing was on it before the game. A
  // front end that also writes plain lines adds to these three.
  void present(const Cells& cells, const CursorView& cursor, const ScreenHistory&) override;
  void bell(Nanos start) override;
  std::vector<Key> waitForKeys(std::optional<Nanos> deadline) override;

  const Cells& cells() const { return cells_; }
  const CursorView& cursor() const { return cursor_; }

 protected:
  // The keys that have come since the last call, added to keys; never sleeps.
  virtual void takeEvents(std::vector<Key>& keys) = 0;
  // Sleeps until an event comes or for milliseconds (none: no time limit);
  // keys an event brings are added to keys.
  virtual void sleep(std::optional<int> milliseconds, std::vector<Key>& keys) = 0;
  // Shows the pixels once updatePixels says they changed.
  virtual void draw() = 0;
  virtual ToneOutput& toneOutput() = 0;

  // Brings the pixels up to the cells and the blink phase of now; true when
  // any pixel changed.
  bool updatePixels();
  const PixelScreen& screen() const { return screen_; }

  SystemClock clock_;

 private:
  PixelScreen screen_;
  Cells cells_{};
  CursorView cursor_{};
  bool blinkingText_ = false;
};

}  // namespace platform::common
