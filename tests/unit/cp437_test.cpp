#include "platform/common/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

namespace {

using platform::common::appendUtf8;
using platform::common::cp437ToUnicode;
using platform::common::decodeUtf8;
using platform::common::unicodeToCp437;
using platform::common::Utf8Character;

std::string utf8(char32_t c) {
  std::string s;
  appendUtf8(s, c);
  return s;
}

// The C library's own conversion table is an independent witness for the
// upper half (it maps the lower codes to control characters, not glyphs).
TEST(Cp437, UpperHalfMatchesTheCLibrarysTable) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int code = 0x80; code <= 0xFF; ++code) {
    char in = static_cast<char>(code);
    char out[8] = {};
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    EXPECT_EQ(utf8(cp437ToUnicode(static_cast<std::uint8_t>(code))),
              std::string(out, sizeof out - outLeft))
        << "code " << code;
  }
  iconv_close(cd);
}

TEST(Cp437, LowerHalfShowsTheClassicGlyphs) {
  struct Case {
    std::uint8_t code;
    const char* glyph;
  };
  for (auto [code, glyph] : {Case{0x00, " "}, Case{0x01, "☺"}, Case{0x03, "♥"}, Case{0x0D, "♪"},
                             Case{0x10, "►"}, Case{0x1A, "→"}, Case{0x1F, "▼"}, Case{0x20, " "},
                             Case{0x41, "A"}, Case{0x7E, "~"}, Case{0x7F, "⌂"}})
    EXPECT_EQ(utf8(cp437ToUnicode(code)), glyph) << "code " << int{code};
}

TEST(Cp437, EveryPrintableCodeIsFoundFromItsGlyph) {
  for (int code = 32; code <= 255; ++code) {
    char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(unicodeToCp437(glyph), code) << "code " << code;
  }
}

TEST(Cp437, CharactersOutsideThePrintableCodesAreNotFound) {
  for (char32_t c : {U'€', U'☺', U'\u0001', U'\u00C0', U'\U0001F600'})
    EXPECT_FALSE(unicodeToCp437(c)) << "U+" << std::hex << static_cast<std::uint32_t>(c);
}

TEST(Cp437, Utf8EncodesEachLength) {
  EXPECT_EQ(utf8(U'A'), "A");
  EXPECT_EQ(utf8(U'é'), "\xC3\xA9");
  EXPECT_EQ(utf8(U'█'), "\xE2\x96\x88");
  EXPECT_EQ(utf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

// The one decoder behind every key reader and the picture tool: what it takes
// from the front of the text, and how much it drops when that is no character.
TEST(Cp437, Utf8DecodesOneCharacterOrSaysHowMuchToDrop) {
  struct Case {
    std::string_view text;
    Utf8Character::Status status;
    std::size_t length;
    char32_t value;
  };
  constexpr auto kValid = Utf8Character::Valid;
  constexpr auto kInvalid = Utf8Character::Invalid;
  constexpr auto kIncomplete = Utf8Character::Incomplete;
  for (const Case& c : {
           Case{"Ab", kValid, 1, U'A'},
           Case{"\xC3\xA9"
                "x",
                kValid, 2, U'é'},
           Case{"\xE2\x96\x88", kValid, 3, U'█'},
           Case{"\xF0\x9F\x98\x80", kValid, 4, U'\U0001F600'},
           Case{"\xF4\x8F\xBF\xBF", kValid, 4, U'\U0010FFFF'},
           Case{"\x80"
                "A",
                kInvalid, 1, 0},                      // a stray continuation byte
           Case{"\xC1\x81", kInvalid, 1, 0},          // a lead only overlong forms use
           Case{"\xF5\x80\x80\x80", kInvalid, 1, 0},  // past Unicode's end
           Case{"\xE2\x96"
                "A",
                kInvalid, 2, 0},                  // cut short by a new character
           Case{"\xE0\x80\x80", kInvalid, 3, 0},  // overlong
           Case{"\xED\xA0\x80", kInvalid, 3, 0},  // a surrogate
           Case{"\xE2\x96", kIncomplete, 0, 0},
           Case{"\xF0", kIncomplete, 0, 0},
       }) {
    Utf8Character got = decodeUtf8(c.text);
    EXPECT_EQ(got.status, c.status) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(std::string(c.text));
    if (c.status == kValid) {
      EXPECT_EQ(got.value, c.value);
    }
  }
}

}  // namespace
