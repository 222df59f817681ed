#include "platform/terminal/too_small_wait.h"

#include <signal.h>

#include <optional>

namespace platform::terminal {

void waitUntilFits(TerminalDisplay& display, TerminalKeyboard& keyboard) {
  bool shown = false;
  while (!display.fits()) {
    if (!shown || display.redrawDue()) {
      display.showTooSmall();
      shown = true;
    }
    keyboard.pump(std::nullopt);
    // The player cannot see the game: Ctrl+C ends it as an interrupt.
    if (keyboard.keys().takeBreak()) raise(SIGINT);
  }
  display.showAgain();
}

}  // namespace platform::terminal
