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
  auto keys = platform.keyboard.waitForKeys(deadline);
  typeAhead.insert(typeAhead.end(), keys.begin(), keys.end());
  return keys.size();
}

std::size_t Console::collectPendingKeys() {
  auto keys = platform.keyboard.waitForKeys(now());
  typeAhead.insert(typeAhead.end(), keys.begin(), keys.end());
  return keys.size();
}

void Console::present() {
  platform.display.present(screen.cells(), screen.cursorView(), screen.takeHistory());
}

void Console::bell() {
  music.waitUntilIdle();
  if (bellRung_) return;
  bellRung_ = true;
  present();
  platform.display.bell();
}

}  // namespace console
