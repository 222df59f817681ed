#include "console/key_wait.h"

#include <utility>

#include "console/run_time_error.h"

namespace console {

std::size_t KeyWait::wait(std::optional<platform::Nanos> deadline) {
  if (bellRung_) {
    if (std::size_t arrived = collectPendingKeys()) return arrived;
    bellRung_ = false;
  }
  present();
  auto keys = keyboard_.waitForKeys(deadline);
  keys_.push(keys);
  return keys.size();
}

std::size_t KeyWait::collectPendingKeys() {
  auto keys = keyboard_.waitForKeys(now());
  keys_.push(keys);
  return keys.size();
}

void KeyWait::sleepUntil(platform::Nanos deadline) {
  if (now() >= deadline) return;
  if (keys_.takeBreak()) throw BreakStop();
  while (now() < deadline) {
    wait(deadline);
    if (keys_.takeBreak()) throw BreakStop();
  }
}

void KeyWait::waitForKey() {
  screen_.setCursorShown(false, false);
  collectPendingKeys();
  while (wait(std::nullopt) == 0) {
  }
}

void KeyWait::present() {
  display_.present(screen_.cells(), screen_.cursorView(), screen_.takeHistory());
}

bool KeyWait::mayRingBell() { return !std::exchange(bellRung_, true); }

}  // namespace console
