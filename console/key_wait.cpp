/*
 * Presents the screen, sleeps in the keyboard and passes arriving keys through take, which queues
 * them and records presses once startKeyWait has run.
 */
#include "console/key_wait.h"

#include <utility>

#include "console/run_time_error.h"

namespace console {

std::size_t KeyWait::wait(std::optional<platform::Nanos> deadline) {
  present();
  return take(keyboard_.waitForKeys(deadline));
}

std::size_t KeyWait::collectPendingKeys() { return take(keyboard_.waitForKeys(now())); }

std::size_t KeyWait::take(std::vector<platform::Key> keys) {
  if (keyWaitStarted_ && !keys.empty()) pressedSinceStart_ = true;
  keys_.push(keys);
  return keys.size();
}

void KeyWait::sleepUntil(platform::Nanos deadline) {
  // A deadline already reached returns before the queue is searched, so a break key stays queued.
  if (now() >= deadline) return;
  if (keys_.takeBreak()) throw BreakStop();
  while (now() < deadline) {
    wait(deadline);
    if (keys_.takeBreak()) throw BreakStop();
  }
}

void KeyWait::startKeyWait() {
  // Collected before the flags are set, so earlier keys do not end the coming wait.
  collectPendingKeys();
  present();
  keyWaitStarted_ = true;
  pressedSinceStart_ = false;
}

void KeyWait::waitForKey() {
  screen_.setCursorShown(false, false);
  // Keys the platform still holds must be taken before the flag is read, or a press since
  // startKeyWait would be missed.
  collectPendingKeys();
  bool pressed = std::exchange(pressedSinceStart_, false);
  keyWaitStarted_ = false;
  if (pressed) return;
  while (wait(std::nullopt) == 0) {
  }
}

void KeyWait::present() {
  display_.present(screen_.cells(), screen_.cursorView(), screen_.takeHistory());
}

}  // namespace console
