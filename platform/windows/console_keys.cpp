/*
 * Turns one console key event into at most one of the game's keys, in two steps: keys known by
 * their virtual key code are settled first, and the rest go by the character typed, looked up in
 * code page 437. No state is kept between events, and the repeat count is left to the caller.
 */
#include "platform/windows/console_keys.h"

#include "platform/common/cp437.h"

namespace platform::windows {

std::optional<Key> keyFromEvent(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return std::nullopt;
  bool ctrl = (event.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  bool alt = (event.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  auto named = [](KeyKind kind) { return Key{kind, 0}; };
  // Before the character is looked at, as Enter, Backspace, Tab and Escape type control characters
  // too (13, 8, 9, 27), which would end as Other below.
  switch (event.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return named(KeyKind::Modifier);
    case VK_RETURN:
      return named(KeyKind::Enter);
    case VK_BACK:
      return named(KeyKind::Backspace);
    case VK_TAB:
      return named(KeyKind::Tab);
    case VK_ESCAPE:
      return named(KeyKind::Escape);
    case VK_LEFT:
      return named(ctrl ? KeyKind::CtrlLeft : KeyKind::Left);
    case VK_RIGHT:
      return named(ctrl ? KeyKind::CtrlRight : KeyKind::Right);
    case VK_UP:
      return named(KeyKind::Up);
    case VK_DOWN:
      return named(KeyKind::Down);
    case VK_HOME:
      return named(KeyKind::Home);
    case VK_END:
      return named(ctrl ? KeyKind::CtrlEnd : KeyKind::End);
    case VK_INSERT:
      return named(KeyKind::Insert);
    case VK_DELETE:
      return named(KeyKind::Delete);
    case VK_CANCEL:  // Ctrl+Break: the control handler takes it as the signal it also is
      return std::nullopt;
    default:
      break;
  }
  wchar_t typed = event.uChar.UnicodeChar;
  // Ctrl with a letter: the console gives the control character, AltGr
  // (Ctrl and Alt together) the character it types.
  if (typed == 3 || (ctrl && !alt && event.wVirtualKeyCode == 'C')) return named(KeyKind::Break);
  // U is the 21st letter, so Ctrl+U types 21.
  if (typed == 21 || (ctrl && !alt && event.wVirtualKeyCode == 'U')) {
    return named(KeyKind::Escape);
  }
  // A press that types nothing, such as a function key, still counts as a key; a surrogate half
  // does not.
  if (typed == 0 || (typed >= 0xD800 && typed <= 0xDFFF)) {
    return typed == 0 ? std::optional(named(KeyKind::Other)) : std::nullopt;
  }
  if (typed < 32) return named(KeyKind::Other);
  // A character that code page 437 lacks still reaches the game, as Other.
  std::optional<std::uint8_t> code = common::unicodeToCp437(typed);
  return code ? characterKey(*code) : named(KeyKind::Other);
}

}  // namespace platform::windows
