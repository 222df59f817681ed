/*
 * Checks how a terminal's description feeds the key decoder, the keypad mode and the removal of
 * padding. The table cases build a TerminfoEntry by hand and push bytes through decodeWith, so
 * they depend on no installed terminal. The fixture tests at the end set TERM and read through the
 * real library instead. TERM belongs to the whole process, so the fixture puts it back after each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminal/terminfo.h"
#include "platform/terminal/terminfo_keys.h"

namespace {

using platform::Key;
using platform::KeyKind;
using platform::terminal::KeyDecoder;
using platform::terminal::KeypadMode;
using platform::terminal::TerminfoEntry;

Key k(KeyKind kind) { return {kind, 0}; }

// The second feed carries no bytes but a much later time, so keys the decoder still holds back
// while waiting for the rest of a sequence come out too. They are appended, which keeps the order
// of the input.
std::vector<Key> decodeWith(const TerminfoEntry& entry, std::string_view bytes) {
  KeyDecoder decoder(platform::terminal::terminalKeyStrings(entry));
  std::vector<Key> keys = decoder.feed(bytes, 0).keys;
  auto rest = decoder.feed({}, 1'000'000'000).keys;
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

struct EntryCase {
  const char* name;
  TerminfoEntry entry;
  std::string bytes;
  std::vector<Key> keys;
};
// GoogleTest finds this overload by the argument's type and shows the case's name instead of the
// raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class TerminfoKeys : public testing::TestWithParam<EntryCase> {};

TEST_P(TerminfoKeys, AreDecoded) {
  EXPECT_EQ(decodeWith(GetParam().entry, GetParam().bytes), GetParam().keys);
}

// The generator in the last argument makes the case name part of the test name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Terminfo, TerminfoKeys,
    testing::Values(
        // A terminal whose keys the built-in table would read otherwise.
        EntryCase{"EditingKeys",
                  {{{"kich1", "\x1b[9i"}, {"kdch1", "\x1b[9d"}, {"kEND5", "\x1b[9e"}}, {}},
                  "\x1b[9i\x1b[9d\x1b[9e",
                  {k(KeyKind::Insert), k(KeyKind::Delete), k(KeyKind::CtrlEnd)}},
        EntryCase{"CursorAndCtrlKeys",
                  {{{"kcuu1", "\x1bOA"},
                    {"kcub1", "\x1bOD"},
                    {"khome", "\x1b[1~"},
                    {"kend", "\x1b[4~"},
                    {"kLFT5", "\x1b[1;5D"},
                    {"kRIT5", "\x1b[1;5C"}},
                   {}},
                  "\x1bOA\x1bOD\x1b[1~\x1b[4~\x1b[1;5D\x1b[1;5C",
                  {k(KeyKind::Up), k(KeyKind::Left), k(KeyKind::Home), k(KeyKind::End),
                   k(KeyKind::CtrlLeft), k(KeyKind::CtrlRight)}},
        // A function key in a form of its own must not leak as characters.
        EntryCase{"UnusedKeysAreOther",
                  {{{"kf1", "\x1bZ1"}, {"knp", "\x1bZ2"}}, {}},
                  "\x1bZ1\x1bZ2x",
                  {k(KeyKind::Other), k(KeyKind::Other), platform::characterKey('x')}},
        // Single bytes stay with the built-in table: Backspace, not a key string.
        EntryCase{"SingleBytesAreNotTaken",
                  {{{"kbs", "\x08"}, {"kich1", "a"}}, {}},
                  "a\x7f",
                  {platform::characterKey('a'), k(KeyKind::Backspace)}}),
    [](const auto& param) { return param.param.name; });

// Without an entry, default strings are expected. With one, on and off count as a pair: an smkx
// without rmkx, or one of 40 characters, leaves both empty.
TEST(Terminfo, KeypadModeComesFromTheEntry) {
  struct Case {
    const char* name;
    std::optional<TerminfoEntry> entry;
    KeypadMode mode;
  };
  const Case cases[] = {
      {"NoEntry", std::nullopt, {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>"}},
      {"Entry",
       TerminfoEntry{{{"smkx", "\x1b[?1h"}, {"rmkx", "\x1b[?1l"}}, {}},
       {"\x1b[?1h", "\x1b[?1l"}},
      {"EntryWithoutTheMode", TerminfoEntry{}, {}},
      {"OnWithoutOff", TerminfoEntry{{{"smkx", "\x1b[?1h"}}, {}}, {}},
      {"TooLong", TerminfoEntry{{{"smkx", std::string(40, 'x')}, {"rmkx", "\x1b[?1l"}}, {}}, {}},
  };
  for (const Case& c : cases) {
    KeypadMode mode = platform::terminal::keypadMode(c.entry);
    EXPECT_EQ(mode.on, c.mode.on) << c.name;
    EXPECT_EQ(mode.off, c.mode.off) << c.name;
  }
}

// A padding mark is dropped from "$<" to ">" and the text on both sides joins up; a "$" without
// "<" is ordinary text and stays.
TEST(Terminfo, PaddingIsLeftOut) {
  EXPECT_EQ(platform::terminal::withoutPadding("\x1b[?5h$<100/>\x1b[?5l"), "\x1b[?5h\x1b[?5l");
  EXPECT_EQ(platform::terminal::withoutPadding("a$b"), "a$b");
}

// The real library with the real entries Debian ships (ncurses-base).
class WithTerm : public testing::Test {
 protected:
  void use(const char* term) { setenv("TERM", term, 1); }
  // Runs after a failed assertion too, so later tests see the old TERM. If it was not set before,
  // it is removed, which is not the same as leaving it empty.
  void TearDown() override {
    if (saved_) {
      setenv("TERM", saved_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

 private:
  // Filled in when the fixture is built, before a test body can call use. The string holds a copy
  // because setenv may invalidate what getenv points to.
  std::optional<std::string> saved_ =
      std::getenv("TERM") ? std::optional<std::string>(std::getenv("TERM")) : std::nullopt;
};

TEST_F(WithTerm, ReadsXtermsEntry) {
  use("xterm-256color");
  auto entry = platform::terminal::readTerminfo();
  // Fatal on failure, because the lines below dereference the optional.
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->strings["kdch1"], "\x1b[3~");
  EXPECT_EQ(entry->strings["kLFT5"], "\x1b[1;5D");
  EXPECT_EQ(entry->strings["smkx"], "\x1b[?1h\x1b=");
  EXPECT_EQ(decodeWith(*entry, "\x1bOH\x1b[1;5F"),
            (std::vector<Key>{k(KeyKind::Home), k(KeyKind::CtrlEnd)}));
}

TEST_F(WithTerm, UnknownTermHasNoEntryAndSaysNothing) {
  use("no-such-terminal-here");
  // Both captures must begin before the call, so that a message on either stream fails the test.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(platform::terminal::readTerminfo());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
