/*
 * Checks how key reports in the kitty keyboard protocol become the game's keys. Most cases send
 * bytes through a whole KeyDecoder, so they also cover how kitty reports mix with the older forms
 * a terminal still sends. Besides keys, a feed can report that a modifier was pressed on its own
 * or that a suspend was asked for. The last tests look at the protocol's constants and at
 * decodeKittyKey alone, which must decline sequences that the decoder's other tables handle.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/kitty_keys.h"

namespace platform {
// Only declared here; the definition is in terminal_key_decoder_test.cpp, so the two must be
// linked into the same test program.
void PrintTo(const Key& key, std::ostream* os);
}  // namespace platform

namespace {

using platform::characterKey;
using platform::Key;
using platform::KeyKind;
using platform::terminal::DecodedInput;
using platform::terminal::KeyDecoder;

Key k(KeyKind kind) { return {kind, 0}; }

// The two flags default to false so that a row can end after its keys. The order matters: a row
// that sets suspend must spell out modifierPressed first, as CtrlZSuspends does.
struct KittyCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
  // True for a fresh press of a modifier or lock key by itself, not for its repeat or release, nor
  // for a modifier held during another key.
  bool modifierPressed = false;
  bool suspend = false;
};
void PrintTo(const KittyCase& c, std::ostream* os) { *os << c.name; }

class KittyKeys : public testing::TestWithParam<KittyCase> {};

// Through the whole decoder, as the terminal's bytes arrive.
TEST_P(KittyKeys, DecodeIntoTheGamesKeys) {
  KeyDecoder decoder;
  // There is one feed and no later one, so each case must hold complete sequences; an unfinished
  // one would stay pending and give nothing.
  DecodedInput input = decoder.feed(GetParam().bytes, 0);
  EXPECT_EQ(input.keys, GetParam().keys);
  EXPECT_EQ(input.modifierPressed, GetParam().modifierPressed);
  EXPECT_EQ(input.suspend, GetParam().suspend);
}

// The second field is 1 plus the modifier bits: 2 is Shift, 3 Alt, 5 Ctrl (1 + 4), 7 Ctrl with Alt
// (1 + 4 + 2), 9 Super and 65 Caps Lock (1 + 64). After its colon comes the event: 1 press, 2
// repeat, 3 release. A repeat counts as a key, a release does not. So `99;5` is Break, but `99;7`
// is Other. In `49:33;2` no text is given, so the shifted alternate 33 supplies the exclamation
// mark.
INSTANTIATE_TEST_SUITE_P(
    Kitty, KittyKeys,
    testing::Values(
        KittyCase{"EditingKeysAsCodes",
                  "\x1b[13u\x1b[9u\x1b[127u\x1b[27u",
                  {k(KeyKind::Enter), k(KeyKind::Tab), k(KeyKind::Backspace), k(KeyKind::Escape)}},
        KittyCase{"ExplicitPressEvent", "\x1b[13;1:1u", {k(KeyKind::Enter)}},
        KittyCase{"Letters", "\x1b[97u\x1b[97;2;65u", {characterKey('a'), characterKey('A')}},
        KittyCase{"ShiftedKeyFromTheAlternateWithoutText", "\x1b[49:33;2u", {characterKey('!')}},
        KittyCase{"TextInTheCodePage", "\x1b[233;1;233u", {characterKey(0x82)}},      // é
        KittyCase{"TextNotInTheCodePage", "\x1b[8364;1;8364u", {k(KeyKind::Other)}},  // €
        KittyCase{"CapsLockHeldWithALetter", "\x1b[97;65;65u", {characterKey('A')}},
        KittyCase{"KeypadDigitAndEnter",
                  "\x1b[57400u\x1b[57414u",
                  {characterKey('1'), k(KeyKind::Enter)}},
        KittyCase{"KeypadCursorKeys",
                  "\x1b[57417u\x1b[57420u\x1b[57423u\x1b[57424;5u\x1b[57425u\x1b[57426u",
                  {k(KeyKind::Left), k(KeyKind::Down), k(KeyKind::Home), k(KeyKind::CtrlEnd),
                   k(KeyKind::Insert), k(KeyKind::Delete)}},
        KittyCase{"CtrlC", "\x1b[99;5u", {k(KeyKind::Break)}},
        KittyCase{"CtrlU", "\x1b[117;5u", {k(KeyKind::Escape)}},
        KittyCase{"CtrlZSuspends", "\x1b[122;5u", {}, false, true},
        KittyCase{"AltAndSuperKeysAreOther",
                  "\x1b[120;3u\x1b[120;9u\x1b[99;7u",
                  {k(KeyKind::Other), k(KeyKind::Other), k(KeyKind::Other)}},
        KittyCase{"ShiftTabIsOther", "\x1b[9;2u", {k(KeyKind::Other)}},
        KittyCase{"ArrowsWithEvents",
                  "\x1b[1;1:1A\x1b[1;1:2B\x1b[1;1:1C\x1b[1;1:1D",
                  {k(KeyKind::Up), k(KeyKind::Down), k(KeyKind::Right), k(KeyKind::Left)}},
        KittyCase{
            "HomeEndWithEvents", "\x1b[1;1:1H\x1b[1;1:2F", {k(KeyKind::Home), k(KeyKind::End)}},
        KittyCase{"CtrlKeysWithEvents",
                  "\x1b[1;5:1D\x1b[1;5:2C\x1b[1;5:1F",
                  {k(KeyKind::CtrlLeft), k(KeyKind::CtrlRight), k(KeyKind::CtrlEnd)}},
        KittyCase{"InsertDeleteWithEvents",
                  "\x1b[2;1:1~\x1b[3;1:2~",
                  {k(KeyKind::Insert), k(KeyKind::Delete)}},
        // Legacy forms kitty still sends for presses without modifiers.
        KittyCase{"LegacyFormsStay",
                  "\x1b[A\x1b[2~\x1b[1;5D",
                  {k(KeyKind::Up), k(KeyKind::Insert), k(KeyKind::CtrlLeft)}},
        KittyCase{"ReleasesAreNothing",
                  "\x1b[97;1:3u\x1b[13;1:3u\x1b[1;1:3A\x1b[3;1:3~\x1b[57441;2:3u",
                  {}},
        KittyCase{"ShiftAlone", "\x1b[57441;2u", {}, true},
        KittyCase{"RightCtrlAlone", "\x1b[57448;5:1u", {}, true},
        KittyCase{"CapsLockAlone", "\x1b[57358;65u", {}, true},
        KittyCase{"NumLockAlone", "\x1b[57360u", {}, true},
        KittyCase{"HeldShiftRepeatsNothing", "\x1b[57441;2:2u", {}, false},
        KittyCase{"ShiftThenLetter",
                  "\x1b[57441;2u\x1b[97;2;65u\x1b[97;2:3u\x1b[57441;1:3u",
                  {characterKey('A')},
                  true},
        KittyCase{"FunctionKeysAreOther",
                  "\x1b[1;1:1P\x1b[5;1:1~\x1b[57376u",
                  {k(KeyKind::Other), k(KeyKind::Other), k(KeyKind::Other)}},
        KittyCase{"QueryAnswerIsNoKey", "\x1b[?27u", {}},
        KittyCase{"BrokenFieldsAreOneOtherKey",
                  "\x1b[97;1;2;3;4ux",
                  {k(KeyKind::Other), characterKey('x')}},
        // Found by the key decoder fuzzer: the number once overflowed.
        KittyCase{"OverlongNumberIsOneOtherKey",
                  "\x1b[11111111111111111111u",
                  {k(KeyKind::Other)}}),
    [](const auto& param) { return param.param.name; });

TEST(Kitty, SequencesToAskPushAndPop) {
  // The expected string is built from kKittyFlags, so changing the flags does not break this
  // check; only the form around them is fixed.
  EXPECT_EQ(platform::terminal::kKittyPush,
            "\x1b[>" + std::to_string(platform::terminal::kKittyFlags) + "u");
  EXPECT_EQ(platform::terminal::kKittyPop, "\x1b[<u");
  EXPECT_EQ(platform::terminal::kKittyQuery, "\x1b[?u");
}

TEST(Kitty, LegacyFormsAreLeftToTheOtherTables) {
  // An empty result means the sequence is not a kitty report. This one has a modifier but no event
  // after a colon, and through the whole decoder it still gives CtrlLeft, as LegacyFormsStay
  // shows.
  EXPECT_FALSE(platform::terminal::decodeKittyKey("\x1b[1;5D"));
  EXPECT_FALSE(platform::terminal::decodeKittyKey("\x1b[2~"));
  EXPECT_FALSE(platform::terminal::decodeKittyKey("\x1bOA"));
}

}  // namespace
