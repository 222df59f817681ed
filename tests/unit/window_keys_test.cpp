/*
 * Checks how SDL's key events and text events together become the game's keys. A KeyMapper gets a
 * key-down first and then the text that belongs to it, and both calls append to one vector that
 * the caller owns. The mapper remembers between the calls whether the coming text is to be
 * dropped, so the order of calls matters and every test starts with a mapper of its own. The table
 * covers single presses; the tests after it cover text without a key-down, a chord followed by a
 * plain key, and the full-screen shortcut.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/sdl_keys.h"

namespace {

using platform::characterKey;
using platform::Key;
using platform::KeyKind;
using platform::window::KeyMapper;

// A plain Key, since the expected value here is a list and an empty list already says "no key".
Key k(KeyKind kind) { return {kind, 0}; }

// One key event, and the text event SDL sends after it (if any).
struct Press {
  const char* name;
  SDL_Keycode key;
  // For a modifier key this includes the key's own flag, as in the ShiftAlone row. SDL has
  // separate flags for left and right, so the rows use both sides.
  Uint16 modifiers;
  // A held letter or arrow counts as a new press, a held Shift does not.
  bool repeat;
  const char* text;  // nullptr: no text event
  // What both calls add together, in order. Empty means that neither added anything, as for the
  // euro sign, which code page 437 lacks.
  std::vector<Key> expected;
};
// The case's name, so the test's name stays the same from build to build.
void PrintTo(const Press& press, std::ostream* os) { *os << press.name; }

class WindowKeys : public testing::TestWithParam<Press> {};

TEST_P(WindowKeys, BecomeTheGamesKeys) {
  const Press& press = GetParam();
  KeyMapper mapper;
  std::vector<Key> keys;
  mapper.keyDown(press.key, press.modifiers, press.repeat, keys);
  // Must follow keyDown, which decides the fate of this text: for Ctrl+X it has already added
  // Other, and "x" must then add nothing.
  if (press.text) mapper.text(press.text, keys);
  EXPECT_EQ(keys, press.expected);
}

// A character must come from one of the two events, not both. Keypad 7 with Num Lock expects just
// '7' from its text, so its key-down must add nothing; without Num Lock there is no text and the
// key-down itself gives Home. Right Alt with "@" types the character, while left Alt with "x"
// gives Other.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowKeys,
    testing::Values(
        Press{"Letter", SDLK_a, KMOD_NONE, false, "a", {characterKey('a')}},
        Press{"ShiftedLetter", SDLK_a, KMOD_LSHIFT, false, "A", {characterKey('A')}},
        Press{"RepeatedLetter", SDLK_a, KMOD_NONE, true, "a", {characterKey('a')}},
        Press{"CodePage437Letter", SDLK_e, KMOD_NONE, false, "\xC3\xA9", {characterKey(0x82)}},
        Press{"AltGrTypesText", SDLK_q, KMOD_RALT, false, "@", {characterKey('@')}},
        Press{"NoGlyphInCodePage437", SDLK_e, KMOD_NONE, false, "\xE2\x82\xAC", {}},
        Press{"KeypadDigitWithNumLock", SDLK_KP_7, KMOD_NUM, false, "7", {characterKey('7')}},
        Press{"KeypadHomeWithoutNumLock", SDLK_KP_7, KMOD_NONE, false, nullptr, {k(KeyKind::Home)}},
        Press{"Enter", SDLK_RETURN, KMOD_NONE, false, nullptr, {k(KeyKind::Enter)}},
        Press{"KeypadEnter", SDLK_KP_ENTER, KMOD_NUM, false, nullptr, {k(KeyKind::Enter)}},
        Press{"Backspace", SDLK_BACKSPACE, KMOD_NONE, false, nullptr, {k(KeyKind::Backspace)}},
        Press{"Tab", SDLK_TAB, KMOD_NONE, false, nullptr, {k(KeyKind::Tab)}},
        Press{"Esc", SDLK_ESCAPE, KMOD_NONE, false, nullptr, {k(KeyKind::Escape)}},
        Press{"CtrlU", SDLK_u, KMOD_LCTRL, false, nullptr, {k(KeyKind::Escape)}},
        Press{"Left", SDLK_LEFT, KMOD_NONE, false, nullptr, {k(KeyKind::Left)}},
        Press{"RepeatedRight", SDLK_RIGHT, KMOD_NONE, true, nullptr, {k(KeyKind::Right)}},
        Press{"Up", SDLK_UP, KMOD_NONE, false, nullptr, {k(KeyKind::Up)}},
        Press{"Down", SDLK_DOWN, KMOD_NONE, false, nullptr, {k(KeyKind::Down)}},
        Press{"Home", SDLK_HOME, KMOD_NONE, false, nullptr, {k(KeyKind::Home)}},
        Press{"End", SDLK_END, KMOD_NONE, false, nullptr, {k(KeyKind::End)}},
        Press{"Insert", SDLK_INSERT, KMOD_NONE, false, nullptr, {k(KeyKind::Insert)}},
        Press{"Delete", SDLK_DELETE, KMOD_NONE, false, nullptr, {k(KeyKind::Delete)}},
        Press{"CtrlLeft", SDLK_LEFT, KMOD_LCTRL, false, nullptr, {k(KeyKind::CtrlLeft)}},
        Press{"CtrlRight", SDLK_RIGHT, KMOD_RCTRL, false, nullptr, {k(KeyKind::CtrlRight)}},
        Press{"CtrlEnd", SDLK_END, KMOD_LCTRL, false, nullptr, {k(KeyKind::CtrlEnd)}},
        Press{"CtrlC", SDLK_c, KMOD_LCTRL, false, nullptr, {k(KeyKind::Break)}},
        Press{"CtrlBreak", SDLK_PAUSE, KMOD_RCTRL, false, nullptr, {k(KeyKind::Break)}},
        Press{"PauseAlone", SDLK_PAUSE, KMOD_NONE, false, nullptr, {k(KeyKind::Other)}},
        Press{"CtrlLetterTypesNothing", SDLK_x, KMOD_LCTRL, false, "x", {k(KeyKind::Other)}},
        Press{"AltLetterTypesNothing", SDLK_x, KMOD_LALT, false, "x", {k(KeyKind::Other)}},
        Press{"FunctionKey", SDLK_F1, KMOD_NONE, false, nullptr, {k(KeyKind::Other)}},
        Press{"PageUp", SDLK_PAGEUP, KMOD_NONE, false, nullptr, {k(KeyKind::Other)}},
        Press{"ShiftAlone", SDLK_LSHIFT, KMOD_LSHIFT, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"RightShift", SDLK_RSHIFT, KMOD_RSHIFT, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"CtrlAlone", SDLK_LCTRL, KMOD_LCTRL, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"RightCtrl", SDLK_RCTRL, KMOD_RCTRL, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"AltAlone", SDLK_LALT, KMOD_LALT, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"AltGrAlone", SDLK_RALT, KMOD_RALT, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"CapsLock", SDLK_CAPSLOCK, KMOD_CAPS, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"NumLock", SDLK_NUMLOCKCLEAR, KMOD_NUM, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"ScrollLock", SDLK_SCROLLLOCK, KMOD_NONE, false, nullptr, {k(KeyKind::Modifier)}},
        Press{"HeldShiftIsOnePress", SDLK_LSHIFT, KMOD_LSHIFT, true, nullptr, {}}),
    [](const testing::TestParamInfo<Press>& param) { return std::string(param.param.name); });

// Text that comes on its own (an input method) and several characters at once.
TEST(WindowKeyText, EachCharacterOfATextEventIsAKey) {
  // No keyDown comes before the text, so this also shows that a new mapper does not start out
  // dropping text.
  KeyMapper mapper;
  std::vector<Key> keys;
  // Seven bytes of UTF-8, in sequences of 1, 2, 3 and 1, make four keys. A hex escape runs on as
  // long as hex digits follow, so the last letter may be z but not, say, b, unless the literal is
  // split.
  mapper.text("a\xC3\xBC\xE2\x96\x91z", keys);  // a, u umlaut, light shade, z
  EXPECT_EQ(keys, (std::vector<Key>{characterKey('a'), characterKey(0x81), characterKey(0xB0),
                                    characterKey('z')}));
}

// The text of a Ctrl or Alt chord is dropped only up to the next key.
TEST(WindowKeyText, OnlyTheChordsOwnTextIsDropped) {
  KeyMapper mapper;
  std::vector<Key> keys;
  // Adds Other and marks the text that follows as the chord's own.
  mapper.keyDown(SDLK_x, KMOD_LALT, false, keys);
  mapper.text("x", keys);
  // Adds no key itself, but ends the dropping; without this call the "y" below would still count
  // as the chord's text.
  mapper.keyDown(SDLK_y, KMOD_NONE, false, keys);
  mapper.text("y", keys);
  // Four calls leave two keys: Other from Alt+X and 'y' from the second text.
  EXPECT_EQ(keys, (std::vector<Key>{k(KeyKind::Other), characterKey('y')}));
}

// Needs both an Enter key and Alt, whichever Enter and whichever Alt it is. Either half alone must
// be refused, or plain Enter would no longer reach the game as a key.
TEST(WindowKeyText, AltEnterSwitchesToFullScreen) {
  EXPECT_TRUE(platform::window::isFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(platform::window::isFullScreenToggle(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(platform::window::isFullScreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(platform::window::isFullScreenToggle(SDLK_a, KMOD_LALT));
}

}  // namespace
