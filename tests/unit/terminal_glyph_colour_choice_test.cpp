// The pure choices made at start: the colour mode and the glyph mode; and
// the ASCII stand-in table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/colour_mode.h"

namespace {

using platform::common::ColourMode;
using platform::terminal::asciiStandIn;
using platform::terminal::GlyphMode;

TEST(ColourMode, ChosenFromTheOptionColortermAndTerminfo) {
  struct Case {
    const char* name;
    std::optional<ColourMode> chosen;
    std::string colorterm;
    std::set<std::string> flags;
    ColourMode mode;
  };
  // An explicit choice beats everything else. Without one, either COLORTERM (truecolor or 24bit,
  // compared without regard to case) or one of the flags RGB and Tc is enough for exact colours;
  // anything else falls back to the 16 colours.
  const Case cases[] = {
      {"Nothing", std::nullopt, "", {}, ColourMode::Ansi16},
      {"Truecolor", std::nullopt, "truecolor", {}, ColourMode::Exact},
      {"24bit", std::nullopt, "24bit", {}, ColourMode::Exact},
      {"UpperCase", std::nullopt, "TrueColor", {}, ColourMode::Exact},
      {"OtherColorterm", std::nullopt, "rxvt-xpm", {}, ColourMode::Ansi16},
      {"TerminfoRgb", std::nullopt, "", {"RGB"}, ColourMode::Exact},
      {"TerminfoTc", std::nullopt, "", {"Tc"}, ColourMode::Exact},
      {"AnsiOverridesTruecolor", ColourMode::Ansi16, "truecolor", {"RGB"}, ColourMode::Ansi16},
      {"VgaOverridesNothing", ColourMode::Exact, "", {}, ColourMode::Exact},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::terminal::chooseColourMode(c.chosen, c.colorterm, c.flags), c.mode)
        << c.name;
}

TEST(GlyphMode, ChosenFromWhereTheProbeLeftTheCursor) {
  struct Case {
    const char* name;
    std::optional<int> moved;
    bool utf8Locale;
    GlyphMode mode;
  };
  // An answer settles the matter and the locale is then ignored: a move of exactly one column
  // gives CodePage, while 0, 2 or 3 columns give Ascii. The locale decides only when no answer
  // came.
  const Case cases[] = {
      {"OneColumn", 1, true, GlyphMode::CodePage},
      {"OneColumnEvenInAnotherLocale", 1, false, GlyphMode::CodePage},
      {"DoubleWide", 2, true, GlyphMode::Ascii},
      {"EightBitShowsEachByte", 2, false, GlyphMode::Ascii},
      {"BytesTakenAsControls", 0, true, GlyphMode::Ascii},
      {"MoreColumns", 3, true, GlyphMode::Ascii},
      {"NoAnswerUtf8Locale", std::nullopt, true, GlyphMode::CodePage},
      {"NoAnswerEightBitLocale", std::nullopt, false, GlyphMode::Ascii},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::terminal::glyphModeFor(c.moved, c.utf8Locale), c.mode) << c.name;
}

TEST(AsciiGlyphs, EveryCodeHasAPrintableStandIn) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    char c = asciiStandIn(static_cast<std::uint8_t>(code));
    // Where char is signed, a result above 0x7F is negative and fails the lower bound, so the
    // check holds for either kind of char.
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << code;
    if (code >= 0x20 && code <= 0x7E) {
      EXPECT_EQ(c, code) << "ASCII stays itself";
    }
  }
}

TEST(AsciiGlyphs, StandInsLookLikeTheGlyphs) {
  struct Case {
    std::uint8_t code;
    char standIn;
  };
  const Case cases[] = {
      {0, ' '},   {255, ' '},                          // blanks
      {176, ':'}, {177, '%'}, {178, '#'}, {219, '#'},  // shades and the full block
      {179, '|'}, {186, '|'}, {196, '-'}, {205, '='},  // single and double lines
      {218, '+'}, {191, '+'}, {192, '+'}, {217, '+'}, {197, '+'}, {201, '+'},
      {206, '+'}, {220, '_'}, {221, '['}, {222, ']'}, {223, '"'},  // half blocks
      {130, 'e'}, {142, 'A'}, {154, 'U'}, {164, 'n'},              // accented letters
      {16, '>'},  {17, '<'},  {24, '^'},  {25, 'v'},               // arrows
      {241, '+'}, {248, 'o'}, {253, '2'},
  };
  // The code is printed as an int, since a std::uint8_t would go to the stream as a raw character.
  for (const Case& c : cases) EXPECT_EQ(asciiStandIn(c.code), c.standIn) << int{c.code};
  // Every box line is a line or a corner.
  for (int code = 179; code <= 218; ++code) {
    // The range 179 to 218 includes the corners and junctions that mix single and double lines,
    // which the table above does not list one by one. The shades end at 178 and the full block is
    // 219, so their '#' stays outside this check.
    char c = asciiStandIn(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(c == '+' || c == '-' || c == '|' || c == '=') << code;
  }
}

}  // namespace
