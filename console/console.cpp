/*
 * Shows the screen before each sleep, queues the keys that arrive, and rings at most one bell
 * until wait() finds no pending keys and clears bellRung_.
 */
#include "console/console.h"

namespace console {

Console::Console(platform::Platform& p) : platform(p), screen(p.startCursor), music(*this) {
  screen.setBellHook([this] { bell(); });
}

std::size_t Console::wait(std::optional<platform::Nanos> deadline) {
  if (bellRung_) {
    if (std::size_t arrived = collectPendingKeys()) return arrived;
    bellRung_ = false;
  }
  present();
  return queue(platform.keyboard.waitForKeys(deadline));
}

std::size_t Console::collectPendingKeys() { return queue(platform.keyboard.waitForKeys(now())); }

std::size_t Console::queue(const std::vector<platform::Key>& keys) {
  for (const platform::Key& key : keys) {
    // A modifier alone is dropped here but still counted below, so wait() can return 1 with
    // typeAhead unchanged.
    if (key.kind != platform::KeyKind::Modifier) typeAhead.push_back(key);
  }
  return keys.size();
}

void Console::present() {
  platform.display.present(screen.cells(), screen.cursorView(), screen.takeHistory());
}

void Console::bell() {
  music.waitUntilIdle();
  // Tested after the music wait, so a repeated bell still waits for the music.
  if (bellRung_) return;
  bellRung_ = true;
  present();
  platform.display.bell();
}

}  // namespace console
