#include "platform/common/pixel_front_end.h"

#include <algorithm>

#include "platform/common/blink.h"
#include "platform/common/pc_bell.h"

namespace platform::common {

void PixelFrontEnd::present(const Cells& cells, const CursorView& cursor, const ScreenHistory&) {
  cells_ = cells;
  cursor_ = cursor;
  blinkingText_ = std::any_of(cells.begin(), cells.end(), [](Cell c) { return c.attr & 0x80; });
  draw();
}

void PixelFrontEnd::bell(Nanos start) { ringPcBell(toneOutput(), start); }

std::vector<Key> PixelFrontEnd::waitForKeys(std::optional<Nanos> deadline) {
  std::vector<Key> keys;
  for (;;) {
    takeEvents(keys);
    draw();
    Nanos now = clock_.now();
    if (!keys.empty() || (deadline && now >= *deadline)) return keys;
    // Asleep until an event, the deadline or the next blink.
    std::optional<Nanos> wake = deadline;
    if (cursor_.visible || blinkingText_) {
      Nanos blink = nextBlinkChange(now, cursor_.visible);
      wake = wake ? std::min(*wake, blink) : blink;
    }
    // Whole milliseconds, rounded up: a timer a little early would wake the
    // game just before the change it waits for.
    std::optional<int> milliseconds;
    if (wake)
      milliseconds = static_cast<int>((std::max<Nanos>(0, *wake - now) + 999'999) / 1'000'000);
    sleep(milliseconds, keys);
  }
}

bool PixelFrontEnd::updatePixels() {
  return screen_.update(cells_, cursor_, blinkPhaseAt(clock_.now()));
}

}  // namespace platform::common
