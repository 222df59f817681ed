#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::Key;
using platform::KeyKind;

KEY_EVENT_RECORD event(WORD virtualKey, wchar_t typed, DWORD state = 0, BOOL down = TRUE) {
  KEY_EVENT_RECORD record{};
  record.bKeyDown = down;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = virtualKey;
  record.uChar.UnicodeChar = typed;
  record.dwControlKeyState = state;
  return record;
}

TEST(ConsoleKeys, EventsGiveTheGamesKeys) {
  struct Case {
    const char* name;
    KEY_EVENT_RECORD event;
    std::optional<Key> key;
  };
  auto kind = [](KeyKind k) { return std::optional(Key{k, 0}); };
  const Case cases[] = {
      {"a", event('A', L'a'), platform::characterKey('a')},
      {"Shift+A", event('A', L'A', SHIFT_PRESSED), platform::characterKey('A')},
      {"e acute", event(0xDE, L'\u00e9'), platform::characterKey(0x82)},
      {"AltGr+Q on a German layout", event('Q', L'@', LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED),
       platform::characterKey('@')},
      {"Enter", event(VK_RETURN, L'\r'), kind(KeyKind::Enter)},
      {"Backspace", event(VK_BACK, L'\b'), kind(KeyKind::Backspace)},
      {"Tab", event(VK_TAB, L'\t'), kind(KeyKind::Tab)},
      {"Esc", event(VK_ESCAPE, 27), kind(KeyKind::Escape)},
      {"Ctrl+U", event('U', 21, LEFT_CTRL_PRESSED), kind(KeyKind::Escape)},
      {"Ctrl+C", event('C', 3, LEFT_CTRL_PRESSED), kind(KeyKind::Break)},
      {"Ctrl+Break, a signal", event(VK_CANCEL, 3, RIGHT_CTRL_PRESSED), std::nullopt},
      {"Left", event(VK_LEFT, 0, ENHANCED_KEY), kind(KeyKind::Left)},
      {"Ctrl+Left", event(VK_LEFT, 0, LEFT_CTRL_PRESSED), kind(KeyKind::CtrlLeft)},
      {"Ctrl+Right", event(VK_RIGHT, 0, RIGHT_CTRL_PRESSED), kind(KeyKind::CtrlRight)},
      {"Up", event(VK_UP, 0), kind(KeyKind::Up)},
      {"Down", event(VK_DOWN, 0), kind(KeyKind::Down)},
      {"Home", event(VK_HOME, 0), kind(KeyKind::Home)},
      {"End", event(VK_END, 0), kind(KeyKind::End)},
      {"Ctrl+End", event(VK_END, 0, LEFT_CTRL_PRESSED), kind(KeyKind::CtrlEnd)},
      {"Insert", event(VK_INSERT, 0), kind(KeyKind::Insert)},
      {"Delete", event(VK_DELETE, 0), kind(KeyKind::Delete)},
      {"Shift alone", event(VK_SHIFT, 0, SHIFT_PRESSED), kind(KeyKind::Modifier)},
      {"Ctrl alone", event(VK_CONTROL, 0, LEFT_CTRL_PRESSED), kind(KeyKind::Modifier)},
      {"Alt alone", event(VK_MENU, 0, LEFT_ALT_PRESSED), kind(KeyKind::Modifier)},
      {"Caps Lock", event(VK_CAPITAL, 0), kind(KeyKind::Modifier)},
      {"F1", event(VK_F1, 0), kind(KeyKind::Other)},
      {"Page Up", event(VK_PRIOR, 0), kind(KeyKind::Other)},
      {"Ctrl+A", event('A', 1, LEFT_CTRL_PRESSED), kind(KeyKind::Other)},
      {"a euro sign, not in the PC's set", event('E', L'\u20ac'), kind(KeyKind::Other)},
      {"half of a character past the PC's set", event(0, 0xD83D), std::nullopt},
      {"a release", event('A', L'a', 0, FALSE), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::windows::keyFromEvent(c.event), c.key);
  }
}

}  // namespace
