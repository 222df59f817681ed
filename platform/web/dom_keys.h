// The browser's key events as the game's keys: the same keys the window's
// SDL events give, a modifier pressed alone included. Pure: fed the fields
// of a keydown event, it touches no page.
#pragma once

#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace platform::web {

// The parts of a keydown event that decide the key: its key value (UTF-8),
// the Ctrl and Alt flags, AltGr (which also sets Ctrl and Alt on some
// systems), the keyboard's own repeat and Shift.
struct DomKeyDown {
  std::string_view key;
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;
  bool repeat = false;
  bool shift = false;
};

// The game's key for a keydown; none for a key that means nothing to the
// game (a dead key, a held modifier repeating, a character code page 437
// has no glyph for).
std::optional<Key> keyForDomKeyDown(const DomKeyDown& event);

// Whether the page keeps the browser's own action for a key (scrolling,
// moving the focus, typing into the page): true for every key the game
// takes and for Page Up and Page Down (the page must not scroll), false for
// the other keys it does not use (function keys, Ctrl+Shift chords, ...),
// so the browser's shortcuts keep working.
bool takesKey(const DomKeyDown& event, const std::optional<Key>& key);

}  // namespace platform::web
