/*
 * Checks how a browser's key-down event becomes a key of the game, and whether the page keeps that
 * event from the browser. Each row of the table is one event with the two answers expected for it.
 * The test body turns the event into an optional key, then hands event and key together to the
 * second function, so the second answer is checked against the first one's real result. No state
 * passes from row to row, so rows can be added or moved freely.
 */
#include "platform/web/dom_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::Key;
using platform::KeyKind;
using platform::characterKey;
using platform::web::DomKeyDown;
using platform::web::keyForDomKeyDown;
using platform::web::takesKey;

// The return type matches Press::expected, so a row can hold either this or std::nullopt. The 0
// fills the character part, which these kinds leave unused.
std::optional<Key> k(KeyKind kind) { return Key{kind, 0}; }

struct Press {
  // Becomes part of the test's name, so googletest needs it unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  DomKeyDown event;
  // std::nullopt means that no key reaches the game, which differs from KeyKind::Other: the euro
  // sign gives nothing, F5 gives Other.
  std::optional<Key> expected;
  bool taken;  // the browser's own action for the key is stopped
};
// The case's name, so the test's name stays the same from build to build.
void PrintTo(const Press& press, std::ostream* os) { *os << press.name; }

class WebKeys : public testing::TestWithParam<Press> {};

TEST_P(WebKeys, BecomeTheGamesKeys) {
  const Press& press = GetParam();
  auto key = keyForDomKeyDown(press.event);
  EXPECT_EQ(key, press.expected);
  // The kind alone does not settle this: PageUp and F5 both become Other, yet PageUp is taken and
  // F5 is left to the browser.
  EXPECT_EQ(takesKey(press.event, key), press.taken);
}

// The flags after the key text are positional; going by the rows they are Ctrl, Alt, AltGr, repeat
// and Shift, and those left out are false. Thus {"C", true} is Ctrl+C with Caps Lock and gives
// Break, while the same text with the last flag set is Ctrl+Shift+C and gives Other, untaken.
INSTANTIATE_TEST_SUITE_P(
    Table, WebKeys,
    testing::Values(
        Press{"Letter", {"a"}, characterKey('a'), true},
        Press{"ShiftedLetter", {"A"}, characterKey('A'), true},
        Press{"Space", {" "}, characterKey(' '), true},
        Press{"RepeatedLetter", {"a", false, false, false, true}, characterKey('a'), true},
        Press{"CodePage437Letter", {"\xC3\xA9"}, characterKey(0x82), true},
        Press{"NoGlyphInCodePage437", {"\xE2\x82\xAC"}, std::nullopt, false},
        Press{"AltGrTypesText", {"@", true, true, true}, characterKey('@'), true},
        Press{"Enter", {"Enter"}, k(KeyKind::Enter), true},
        Press{"Backspace", {"Backspace"}, k(KeyKind::Backspace), true},
        Press{"Tab", {"Tab"}, k(KeyKind::Tab), true},
        Press{"Esc", {"Escape"}, k(KeyKind::Escape), true},
        Press{"CtrlU", {"u", true}, k(KeyKind::Escape), true},
        Press{"CtrlC", {"c", true}, k(KeyKind::Break), true},
        Press{"CtrlCWithCapsLock", {"C", true}, k(KeyKind::Break), true},
        Press{"CtrlShiftCIsTheInspector", {"C", true, false, false, false, true}, k(KeyKind::Other),
              false},
        Press{"CtrlBreak", {"Cancel", true}, k(KeyKind::Break), true},
        Press{"CtrlPause", {"Pause", true}, k(KeyKind::Break), true},
        Press{"Pause", {"Pause"}, k(KeyKind::Other), false},
        Press{"CtrlLetter", {"r", true}, k(KeyKind::Other), false},
        Press{"AltLetter", {"x", false, true}, k(KeyKind::Other), false},
        Press{"Left", {"ArrowLeft"}, k(KeyKind::Left), true},
        Press{"CtrlLeft", {"ArrowLeft", true}, k(KeyKind::CtrlLeft), true},
        Press{"CtrlRight", {"ArrowRight", true}, k(KeyKind::CtrlRight), true},
        Press{"RepeatedRight", {"ArrowRight", false, false, false, true}, k(KeyKind::Right), true},
        Press{"Up", {"ArrowUp"}, k(KeyKind::Up), true},
        Press{"Down", {"ArrowDown"}, k(KeyKind::Down), true},
        Press{"Home", {"Home"}, k(KeyKind::Home), true},
        Press{"End", {"End"}, k(KeyKind::End), true},
        Press{"CtrlEnd", {"End", true}, k(KeyKind::CtrlEnd), true},
        Press{"Insert", {"Insert"}, k(KeyKind::Insert), true},
        Press{"Delete", {"Delete"}, k(KeyKind::Delete), true},
        Press{"FunctionKey", {"F5"}, k(KeyKind::Other), false},
        Press{"PageUpDoesNotScroll", {"PageUp"}, k(KeyKind::Other), true},
        Press{"PageDownDoesNotScroll", {"PageDown"}, k(KeyKind::Other), true},
        Press{"Shift", {"Shift", false, false, false, false}, k(KeyKind::Modifier), true},
        Press{"Control", {"Control", true}, k(KeyKind::Modifier), true},
        Press{"Alt", {"Alt", false, true}, k(KeyKind::Modifier), true},
        Press{"AltGr", {"AltGraph", true, true, true}, k(KeyKind::Modifier), true},
        Press{"CapsLock", {"CapsLock"}, k(KeyKind::Modifier), true},
        Press{"NumLock", {"NumLock"}, k(KeyKind::Modifier), true},
        Press{"ScrollLock", {"ScrollLock"}, k(KeyKind::Modifier), true},
        Press{"HeldShiftRepeats", {"Shift", false, false, false, true}, std::nullopt, false},
        Press{"DeadKey", {"Dead"}, std::nullopt, false},
        Press{"Unidentified", {"Unidentified"}, std::nullopt, false}),
    [](const testing::TestParamInfo<Press>& param) { return std::string(param.param.name); });

}  // namespace
