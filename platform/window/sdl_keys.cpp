/*
 * Turns SDL's key presses and typed text into the game's keys, and relies on a press arriving
 * before its text. keyDown reports the keys that type nothing and leaves plain characters to text,
 * which converts them to code page 437. The two share dropText_: each press clears it and a Ctrl
 * or Alt chord sets it, so that the chord isn't counted again as a character. The toggle tests at
 * the end keep no state; the window asks them before it calls keyDown.
 */
#include "platform/window/sdl_keys.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/common/cp437.h"

namespace platform::window {

namespace {

Key key(KeyKind kind) { return {kind, 0}; }

bool isModifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_MODE:  // AltGr
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Editing keys, on the main block or on the keypad with Num Lock off (with
// it on, the keypad types digits as text).
std::optional<Key> editingKey(SDL_Keycode k, bool ctrl, bool numLock) {
  // With Num Lock on, keypad 4 is no Left: it falls through to nullopt and its digit comes as
  // text. Keypad Enter is Enter either way.
  bool keypad = !numLock;
  if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return key(KeyKind::Enter);
  if (k == SDLK_BACKSPACE) return key(KeyKind::Backspace);
  if (k == SDLK_TAB) return key(KeyKind::Tab);
  if (k == SDLK_ESCAPE) return key(KeyKind::Escape);
  if (k == SDLK_LEFT || (keypad && k == SDLK_KP_4))
    return key(ctrl ? KeyKind::CtrlLeft : KeyKind::Left);
  if (k == SDLK_RIGHT || (keypad && k == SDLK_KP_6))
    return key(ctrl ? KeyKind::CtrlRight : KeyKind::Right);
  if (k == SDLK_UP || (keypad && k == SDLK_KP_8)) return key(KeyKind::Up);
  if (k == SDLK_DOWN || (keypad && k == SDLK_KP_2)) return key(KeyKind::Down);
  if (k == SDLK_HOME || (keypad && k == SDLK_KP_7)) return key(KeyKind::Home);
  if (k == SDLK_END || (keypad && k == SDLK_KP_1))
    return key(ctrl ? KeyKind::CtrlEnd : KeyKind::End);
  if (k == SDLK_INSERT || (keypad && k == SDLK_KP_0)) return key(KeyKind::Insert);
  if (k == SDLK_DELETE || (keypad && k == SDLK_KP_PERIOD)) return key(KeyKind::Delete);
  if (k == SDLK_PAUSE) return key(ctrl ? KeyKind::Break : KeyKind::Other);  // Ctrl+Break
  return std::nullopt;
}

// Keys whose code is the character they type (SDL marks the others).
bool typesText(SDL_Keycode k) { return k >= SDLK_SPACE && !(k & SDLK_SCANCODE_MASK); }

// SDL numbers the keypad 1 to 9, then 0, then the period, so the range takes in all the digits;
// Enter lies just before it and stays out.
bool typesTextOnKeypad(SDL_Keycode k) {
  return k == SDLK_KP_DIVIDE || k == SDLK_KP_MULTIPLY || k == SDLK_KP_MINUS || k == SDLK_KP_PLUS ||
         (k >= SDLK_KP_1 && k <= SDLK_KP_PERIOD);
}

}  // namespace

void KeyMapper::keyDown(SDL_Keycode k, Uint16 modifiers, bool repeat, std::vector<Key>& out) {
  dropText_ = false;
  if (isModifier(k)) {
    // A held modifier is one press, however long the keyboard repeats it.
    if (!repeat) out.push_back(key(KeyKind::Modifier));
    return;
  }
  bool ctrl = modifiers & KMOD_CTRL;
  // Right Alt is AltGr on many layouts, a way to type characters.
  bool alt = modifiers & KMOD_LALT;
  // Editing keys are tried first because SDL's code for Delete is 127, which typesText would take
  // for a character.
  if (auto editing = editingKey(k, ctrl, modifiers & KMOD_NUM)) {
    out.push_back(*editing);
  } else if (typesText(k) || typesTextOnKeypad(k)) {
    if (!ctrl && !alt) return;
    // The window's mute chord needs this too: it passes a vector it throws away and wants only the
    // flag.
    dropText_ = true;
    if (ctrl && k == SDLK_c) {
      out.push_back(key(KeyKind::Break));
    } else if (ctrl && k == SDLK_u) {
      out.push_back(key(KeyKind::Escape));
    } else {
      out.push_back(key(KeyKind::Other));
    }
  } else {
    out.push_back(key(KeyKind::Other));  // function keys, Page Up, ...
  }
}

void KeyMapper::text(const char* utf8, std::vector<Key>& out) {
  if (dropText_) return;
  std::string_view text(utf8);
  while (!text.empty()) {
    // "é€" is two bytes, then three: é is added as its code page 437 character, € has none and is
    // skipped. An invalid sequence is skipped by its length, while an incomplete one ends the
    // text.
    common::Utf8Character character = common::decodeUtf8(text);
    if (character.status == common::Utf8Character::Incomplete) return;
    if (character.status == common::Utf8Character::Valid) {
      if (auto code = common::unicodeToCp437(character.value)) out.push_back(characterKey(*code));
    }
    text.remove_prefix(character.length);
  }
}

bool isFullScreenToggle(SDL_Keycode key, Uint16 modifiers) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT);
}

bool isMuteToggle(SDL_Keycode key, Uint16 modifiers) {
  // Shift and the lock keys make no difference here, but Ctrl or right Alt held as well leaves the
  // chord to the game.
  return key == SDLK_m && (modifiers & KMOD_LALT) && !(modifiers & (KMOD_CTRL | KMOD_RALT));
}

}  // namespace platform::window
