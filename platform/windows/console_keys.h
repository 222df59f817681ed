// The console's key events as the game's keys.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/platform.h"

namespace platform::windows {

// The key a key event stands for: none for a release, for Ctrl+Break (the
// console's signal), or for a UTF-16 half of a character outside the PC's set. Shift, Ctrl, Alt and the lock keys
// pressed alone are Modifier; Ctrl+C is Break and Ctrl+U is Escape.
std::optional<Key> keyFromEvent(const KEY_EVENT_RECORD& event);

}  // namespace platform::windows
