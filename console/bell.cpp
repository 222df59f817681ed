#include "console/bell.h"

#include <algorithm>

#include "console/note_queue.h"

namespace console {

void Bell::beep() {
  music_.waitUntilIdle();
  forgetEnded();
  if (endsAt_.size() >= kMostBells) {
    // With nothing drawn since the last bell this one merges with those still
    // to sound; after a new picture it waits for room, so that it is heard
    // after that picture. A break key meanwhile stays queued for the editor.
    if (screen_.drawings() == drawingsAtLastBell_) return;
    while (keyWait_.now() < endsAt_.front()) keyWait_.wait(endsAt_.front());
    forgetEnded();
  }
  keyWait_.present();
  platform::Nanos now = keyWait_.now();
  platform::Nanos start = endsAt_.empty() ? now : std::max(now, endsAt_.back());
  endsAt_.push_back(start + tickNanos(platform::kBellTicks));
  drawingsAtLastBell_ = screen_.drawings();
  display_.bell(start);
}

void Bell::forgetEnded() {
  platform::Nanos now = keyWait_.now();
  while (!endsAt_.empty() && endsAt_.front() <= now) endsAt_.pop_front();
}

}  // namespace console
