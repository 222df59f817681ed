// The renderer's options: exact colours, ASCII stand-ins, keypad-transmit
// mode; and the too-small message wrapped between words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/pc_palette.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/renderer_options.h"
#include "platform/terminal/vt_renderer.h"
#include "tests/support/frames.h"
#include "tests/support/vterm_screen.h"

namespace {

using platform::Cell;
using platform::Cells;
using platform::CursorView;
using platform::terminal::RendererOptions;
using platform::terminal::VtRenderer;
using testing_support::VtermScreen;

using testing_support::at;
using testing_support::blankFrame;

VtermScreen::Rgb rgbOf(platform::Rgb c) { return {c.r, c.g, c.b}; }

// Every attribute once: 16 foregrounds on 8 backgrounds, with and without blink.
Cells everyAttribute() {
  Cells cells = blankFrame();
  // Fills the frame row by row from the top left: attribute 200 lands at row 3, column 41. All 256
  // fit in the first four rows, and the tests find them again with the same arithmetic.
  for (int attr = 0; attr < 256; ++attr)
    at(cells, 1 + attr / 80, 1 + attr % 80) = {'x', static_cast<std::uint8_t>(attr)};
  return cells;
}

TEST(RendererOptions, ExactColoursAreThePcPalette) {
  RendererOptions options;
  options.exactColours = true;
  VtRenderer renderer(options);
  VtermScreen screen(25, 80);
  Cells cells = everyAttribute();
  screen.feed(renderer.render(cells, CursorView{}));
  for (int attr = 0; attr < 256; ++attr) {
    int row = 1 + attr / 80;
    int column = 1 + attr % 80;
    VtermScreen::CellRgb shown = screen.rgb(row, column);
    // Direct means that the colour was sent as red, green and blue values, not as an index into
    // the terminal's palette.
    EXPECT_TRUE(shown.direct) << attr;
    // The low four bits are the foreground, the next three the background and the top bit is
    // blink. Attribute 0x9E is thus foreground 14 on background 1, blinking. The mask 0x07 keeps
    // the blink bit out of the background.
    EXPECT_EQ(shown.foreground, rgbOf(platform::kPcPalette[attr & 0x0F])) << attr;
    EXPECT_EQ(shown.background, rgbOf(platform::kPcPalette[(attr >> 4) & 0x07])) << attr;
    EXPECT_EQ(screen.cell(row, column).blink, (attr & 0x80) != 0) << attr;
  }
}

TEST(RendererOptions, AnsiColoursAreTheTerminalsPalette) {
  VtRenderer renderer;
  VtermScreen screen(25, 80);
  screen.feed(renderer.render(everyAttribute(), CursorView{}));
  // PC brown (6) is the terminal's yellow (3), whatever its palette shows.
  VtermScreen::Cell brownOnBlue = screen.cell(1 + 0x16 / 80, 1 + 0x16 % 80);
  // The PC numbers its colours with blue in the lowest bit, the terminal with red there, so the
  // outer bits trade places: 6 (110) becomes 3 (011) and blue 1 (001) becomes 4 (100).
  EXPECT_EQ(brownOnBlue.foreground, 3);
  EXPECT_EQ(brownOnBlue.background, 4);
  EXPECT_FALSE(screen.rgb(1, 1).direct);
}

TEST(RendererOptions, PaletteIsThePcs) {
  // Brown halves the green; the bright colours add a third of full scale.
  EXPECT_EQ(platform::kPcPalette[6], (platform::Rgb{170, 85, 0}));
  // A full component is 170. A bright colour adds 85 to all three: 14 is 170+85, 170+85, 0+85,
  // without the halved green of its dark counterpart 6.
  EXPECT_EQ(platform::kPcPalette[1], (platform::Rgb{0, 0, 170}));
  EXPECT_EQ(platform::kPcPalette[8], (platform::Rgb{85, 85, 85}));
  EXPECT_EQ(platform::kPcPalette[14], (platform::Rgb{255, 255, 85}));
}

TEST(RendererOptions, AsciiGlyphsDrawTheStandIns) {
  RendererOptions options;
  options.asciiGlyphs = true;
  VtRenderer renderer(options);
  Cells cells = blankFrame();
  for (int code = 0; code < 256; ++code)
    cells[static_cast<std::size_t>(code)] = {static_cast<std::uint8_t>(code), 7};
  std::string bytes = renderer.render(cells, CursorView{});
  // Read as unsigned char, because a signed one would make bytes beyond ASCII negative and let
  // them pass.
  for (unsigned char c : bytes) ASSERT_LT(c, 0x80) << "a byte beyond ASCII";
  VtermScreen screen(25, 80);
  screen.feed(bytes);
  // The frame was filled by flat index, which runs along the rows: code 100 is at row 2, column
  // 21.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(
        screen.cell(1 + code / 80, 1 + code % 80).glyph,
        static_cast<char32_t>(platform::terminal::asciiStandIn(static_cast<std::uint8_t>(code))))
        << code;
}

TEST(RendererOptions, KeypadModeIsOnWhileTheGameHoldsTheTerminal) {
  RendererOptions options;
  // Application cursor keys and application keypad, with the matching pair to switch them off. The
  // tests follow only the cursor key half on the screen.
  options.modesOn = "\x1b[?1h\x1b=";
  options.modesOff = "\x1b[?1l\x1b>";
  VtRenderer renderer(options);
  VtermScreen screen(25, 80);
  // Before the first render the modes have not been switched on, so the closing bytes must not
  // touch them.
  EXPECT_EQ(renderer.finishSequence().find("\x1b[?1l"), std::string::npos)
      << "nothing to switch off before the first frame";

  screen.feed(renderer.render(blankFrame(), CursorView{}));
  EXPECT_TRUE(screen.applicationCursorKeys());
  screen.feed(renderer.finishSequence());  // what the signal handlers write
  EXPECT_FALSE(screen.applicationCursorKeys());

  // After a suspend: on again with the next frame, once.
  screen.feed(renderer.finish());
  // After finish the renderer has to send the modes again, as the terminal was given back in
  // between.
  std::string again = renderer.render(blankFrame(), CursorView{});
  screen.feed(again);
  EXPECT_TRUE(screen.applicationCursorKeys());
  // A further frame in the same run must not repeat the mode string.
  EXPECT_EQ(renderer.render(blankFrame(), CursorView{2, 2, true, false}).find("\x1b[?1h"),
            std::string::npos);
}

// The cursor's colour: the game's grey while it runs, and at the end the
// colour the terminal answered at start; unanswered, the terminal's own by
// OSC 112 where the terminal has it; otherwise, and on the Linux console,
// it is left alone.
TEST(RendererOptions, CursorColourIsPutBackAsTheTerminalCan) {
  struct Case {
    const char* term;
    bool cs;  // the entry has Cs
    std::optional<std::string> answered;
    bool asks;
    std::string off;  // empty: the colour is left alone
  };
  // The renderer may set the grey only where it also has a way to undo it, so each row expects
  // both changes or neither.
  const std::string grey = "\x1b]12;rgb:aa/aa/aa\x1b\\";
  const Case cases[] = {
      {"rxvt-unicode-256color", false, "rgb:1234/5678/9abc", true,
       "\x1b]12;rgb:1234/5678/9abc\x1b\\"},
      {"rxvt-unicode-256color", false, std::nullopt, true, ""},
      {"mlterm", false, "rgba:ffff/0/0/ffff", true, "\x1b]12;rgba:ffff/0/0/ffff\x1b\\"},
      {"xterm-256color", false, "rgb:1234/5678/9abc", true, "\x1b]12;rgb:1234/5678/9abc\x1b\\"},
      {"xterm-256color", false, std::nullopt, true, "\x1b]112\x1b\\"},
      {"st-256color", false, "rgb:1234/5678/9abc", true, "\x1b]12;rgb:1234/5678/9abc\x1b\\"},
      {"st-256color", false, std::nullopt, true, ""},
      {"vt220", true, std::nullopt, true, "\x1b]112\x1b\\"},
      {"linux", false, std::nullopt, false, ""},
  };
  const char* before = std::getenv("TERM");
  // Copied before the first setenv, which may invalidate the pointer from getenv. Afterwards the
  // pointer serves only to tell an unset TERM from one that was set.
  std::string saved = before ? before : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.answered ? " answered" : ""));
    // The choice depends on TERM as well as on the entry: xterm-256color and st-256color, both
    // unanswered and without Cs, end differently.
    setenv("TERM", c.term, 1);
    platform::terminal::TerminfoEntry entry;
    if (c.cs) entry.strings["Cs"] = "\x1b]12;%p1%s\a";
    platform::terminal::StartAnswers answers;
    answers.cursorColour = c.answered;
    EXPECT_EQ(platform::terminal::coloursToAsk(entry).cursor, c.asks);
    RendererOptions options = platform::terminal::rendererOptions(entry, std::nullopt, answers, 80);
    if (c.off.empty()) {
      // Left alone means both ways: no cursor colour is set at the start, and no OSC string at all
      // is sent at the end.
      EXPECT_EQ(options.modesOn.find("\x1b]12;"), std::string::npos);
      EXPECT_EQ(options.modesOff.find("\x1b]"), std::string::npos);
    } else {
      EXPECT_NE(options.modesOn.find(grey), std::string::npos);
      EXPECT_NE(options.modesOff.find(c.off), std::string::npos);
    }
  }
  // The environment is shared by the whole process, so later tests would otherwise run with the
  // last row's TERM.
  if (before) {
    setenv("TERM", saved.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

// The message at several widths, read row by row: a word broken at the edge
// would read as two.
TEST(RendererOptions, TooSmallMessageBreaksBetweenWords) {
  const std::string words =
      "This game needs a terminal of at least 80 columns by 25 rows; this one has 23 columns "
      "by 20 rows. Please make it larger, or press Ctrl+C to quit.";
  // The widths run from narrow to 79, one column short of what the game needs. The height stays
  // 20, as the expected text says.
  for (int columns : {23, 30, 41, 79}) {
    VtRenderer renderer;
    VtermScreen screen(20, columns);
    screen.feed(renderer.tooSmall(columns, 20));
    std::vector<std::string> shown;
    for (int row = 1; row <= 20; ++row) {
      std::istringstream line(screen.rowText(row));
      for (std::string word; line >> word;) shown.push_back(word);
    }
    // Replaces just the two digits of "23 columns". Searching for the whole phrase picks out the
    // terminal's own width and leaves the required "80 columns" as it is.
    std::istringstream expected(
        std::string(words).replace(words.find("23 columns"), 2, std::to_string(columns)));
    std::vector<std::string> expectedWords;
    for (std::string word; expected >> word;) expectedWords.push_back(word);
    EXPECT_EQ(shown, expectedWords) << columns << " columns";
  }
}

TEST(RendererOptions, TooSmallMessageWithAnUnknownWidthIsOneLine) {
  VtRenderer renderer;
  std::string bytes = renderer.tooSmall(0, 0);
  // With a width of 0 there is nothing to wrap to, so the renderer must add no line breaks of its
  // own.
  EXPECT_EQ(bytes.find("\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("this one has 0 columns by 0 rows."), std::string::npos);
}

}  // namespace
