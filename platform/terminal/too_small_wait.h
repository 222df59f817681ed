// The game held while the terminal is smaller than 80x25: the message stands
// in place of the grid (written again after each resize) until the terminal
// is large enough, and the last frame is then drawn whole.
#pragma once

#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keyboard.h"

namespace platform::terminal {

void waitUntilFits(TerminalDisplay& display, TerminalKeyboard& keyboard);

}  // namespace platform::terminal
