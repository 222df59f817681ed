// SDL's key and text events as the game's keys: the same keys the terminal's
// decoder gives, and a modifier pressed alone as the key that ends a key wait
// and types nothing. Pure: fed the events' fields, it touches no window.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/platform.h"

namespace platform::window {

class KeyMapper {
 public:
  // A key going down (repeat: the keyboard's own repeat of a held key).
  // A key that types a character adds nothing here: the text event that
  // follows it brings the character.
  void keyDown(SDL_Keycode key, Uint16 modifiers, bool repeat, std::vector<Key>& out);
  // Typed text in UTF-8: each character shown by code page 437 where it has
  // a printable glyph there; the others are dropped.
  void text(const char* utf8, std::vector<Key>& out);

 private:
  // The text of a Ctrl or Alt chord: the key went down as a key of its own.
  bool dropText_ = false;
};

// Alt+Enter switches between the window and full screen.
bool isFullScreenToggle(SDL_Keycode key, Uint16 modifiers);
// Left Alt+M mutes and unmutes the sound (right Alt is AltGr on many layouts).
bool isMuteToggle(SDL_Keycode key, Uint16 modifiers);

}  // namespace platform::window
