// How the game looks on the terminal: the title, the glyphs and the colours
// chosen for it.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <string>

#include "platform/terminal/ascii_glyphs.h"
#include "tests/support/pty_child.h"

namespace {

using namespace testing_support;
using platform::terminal::kAsciiGlyphsAdvice;

struct TitleCase {
  const char* term;
  bool title;
  bool cursorColour;
  bool zutty = false;  // its shell's environment names zutty
};

// The title is set, and the terminal's own pushed and popped, only where the
// terminal is known to keep a stack of titles; the cursor's colour, where the
// terminal does not answer for it, only where OSC 112 puts its own back, and
// it is at the end.
TEST(TerminalSession, TitleAndCursorColourOnlyWhereTheTerminalTakesThem) {
  const TitleCase cases[] = {
      {"xterm-256color", true, true},
      {"st-256color", false, false},
      {"mlterm", true, false},
      {"rxvt-unicode-256color", false, false},
      {"tmux-256color", true, true},
      {"alacritty", true, true},
      {"linux", false, false},
      {"vt100", false, false},
      {"screen", false, false},
      {"no-such-terminal", false, false},
      {"xterm-256color", false, true, true},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.zutty ? " in zutty" : ""));
    PtyChild pty(25, 80);
    pty.screen.feed("\x1b]2;shell\x1b\\");
    pty.start([&c](int report) {
      setenv("TERM", c.term, 1);
      if (c.zutty) {
        setenv("ZUTTY_VERSION", "0.14", 1);
      } else {
        unsetenv("ZUTTY_VERSION");
      }
      return showReadyUntilQ(report);
    });
    ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
    EXPECT_EQ(pty.screen.title(), c.title ? "Vornakester" : "shell");
    EXPECT_EQ(pty.screen.titleStack().size(), c.title ? 1u : 0u);
    EXPECT_EQ(pty.screen.cursorColour(), c.cursorColour ? "rgb:aa/aa/aa" : "");
    pty.type("q");
    int status = pty.finish();
    EXPECT_TRUE(exitedWith(status, 0));
    EXPECT_TRUE(pty.screen.titleStack().empty());
    EXPECT_EQ(pty.screen.cursorColour(), "") << "the terminal's own cursor colour back";
  }
}

// A terminal that answers for its cursor's colour gets the game's grey, and
// at the end the colour it answered, also one the shell set while it ran
// (which OSC 112 would lose for the configured one) and also when a signal
// ends the game.
TEST(TerminalSession, CursorColourTheTerminalAnsweredIsPutBack) {
  struct Case {
    const char* term;
    const char* setByTheShell;  // empty: none, the configured one is in force
    int signal;
  };
  const Case cases[] = {
      {"rxvt-unicode-256color", "", 0},
      {"rxvt-unicode-256color", "", SIGTERM},
      {"rxvt-unicode-256color", "", SIGHUP},
      {"xterm-256color", "rgb:1234/5678/9abc", 0},
      {"xterm-256color", "rgb:1234/5678/9abc", SIGTERM},
      {"st-256color", "rgb:1234/5678/9abc", 0},
      {"tmux-256color", "rgb:1234/5678/9abc", 0},
      {"mlterm", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.setByTheShell + " " + std::to_string(c.signal));
    PtyChild pty(25, 80);
    pty.screen.cursorColourAnswer = "rgb:ffff/0000/0000";
    if (*c.setByTheShell) pty.screen.feed(std::string("\x1b]12;") + c.setByTheShell + "\a");
    std::string before = *c.setByTheShell ? c.setByTheShell : "rgb:ffff/0000/0000";
    pty.start([&c](int report) {
      setenv("TERM", c.term, 1);
      return showReadyUntilQ(report);
    });
    ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
    EXPECT_EQ(pty.screen.cursorColour(), "rgb:aa/aa/aa");
    EXPECT_TRUE(pty.endBy(c.signal));
    std::string after = pty.screen.cursorColour();
    EXPECT_EQ(after.empty() ? "rgb:ffff/0000/0000" : after, before);
  }
}

// mlterm draws the underline cursor in the default text colour, black in its
// default theme: there that colour is the game's grey while the game runs,
// where the terminal answers for it, and the one it answered at the end,
// also when a signal ends the game. Elsewhere it is left alone.
TEST(TerminalSession, TextColourIsTheCursorsGreyOnlyInMlterm) {
  struct Case {
    const char* term;
    bool answers;
    int signal;
    std::string whileItRuns;  // empty: the terminal's own
  };
  const Case cases[] = {
      {"mlterm", true, 0, "rgb:aa/aa/aa"},
      {"mlterm", true, SIGTERM, "rgb:aa/aa/aa"},
      {"mlterm", false, 0, ""},
      {"xterm-256color", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.answers ? " answers" : "") + " " +
                 std::to_string(c.signal));
    PtyChild pty(25, 80);
    if (c.answers) pty.screen.foregroundColourAnswer = "rgb:1234/5678/9abc";
    pty.start([&c](int report) {
      setenv("TERM", c.term, 1);
      return showReadyUntilQ(report);
    });
    ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
    EXPECT_EQ(pty.screen.foregroundColour(), c.whileItRuns);
    EXPECT_TRUE(pty.endBy(c.signal));
    std::string after = pty.screen.foregroundColour();
    EXPECT_TRUE(after.empty() || after == "rgb:1234/5678/9abc") << after;
  }
}

// In an 8-bit terminal the probe glyph takes two columns: the game draws
// with plain ASCII stand-ins, and says at the end how to get the full picture.
TEST(TerminalSession, EightBitTerminalGetsTheAsciiStandInsAndTheAdviceAtTheEnd) {
  PtyChild pty(30, 80, foundModes(), false);
  pty.start([](int report) {
    Cells cells = frameWithText("READY");
    cells[80] = {0xDB, 7};  // full block
    cells[81] = {0xC4, 7};  // box line
    cells[82] = {0x82, 7};  // é
    return showUntilQ(report, cells);
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_EQ(pty.screen.rowText(2), "#-e");
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  EXPECT_EQ(pty.screen.rowText(1), "READY");
  std::string advice(kAsciiGlyphsAdvice);
  EXPECT_NE(pty.screen.words().find(advice), std::string::npos) << pty.screen.text();
  EXPECT_EQ(pty.screen.words().find(advice), pty.screen.words().rfind(advice)) << "once";
}

// The advice at the end breaks between words, at the width the terminal has
// by then: its rows read as the advice with a space at each break.
TEST(TerminalSession, AdviceAtTheEndWrapsBetweenWords) {
  for (int columns : {80, 103}) {
    SCOPED_TRACE(columns);
    PtyChild pty(30, 91, foundModes(), false);
    pty.start(showReadyUntilQ);
    ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
    pty.resize(30, columns);
    pty.screen.feed("\x1b[H\x1b[2J");  // so that only what the game writes from here shows
    // Resized: the game draws again, and from then on the note has the new width.
    ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
    pty.type("q");
    int status = pty.finish();
    EXPECT_TRUE(exitedWith(status, 0));
    int row = 1;
    while (row <= pty.screen.rows() && !pty.screen.rowText(row).starts_with("vornakester:")) ++row;
    std::string joined;
    for (; row <= pty.screen.rows() && !pty.screen.rowText(row).empty(); ++row)
      joined += (joined.empty() ? "" : " ") + pty.screen.rowText(row);
    EXPECT_EQ(joined, std::string(kAsciiGlyphsAdvice)) << pty.screen.text();
  }
}

// In a UTF-8 terminal the code page's glyphs are drawn, and nothing is said.
TEST(TerminalSession, Utf8TerminalGetsTheCodePageGlyphs) {
  PtyChild pty(30, 80);
  pty.start([](int report) {
    Cells cells = frameWithText("READY");
    cells[80] = {0xDB, 7};
    return showUntilQ(report, cells);
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_EQ(pty.screen.rowText(2), "\u2588");
  pty.type("q");
  pty.finish();
  EXPECT_EQ(pty.screen.words().find("ASCII"), std::string::npos) << pty.screen.text();
}

struct ColourCase {
  const char* name;
  const char* colorterm;
  std::optional<platform::common::ColourMode> chosen;  // --colours
  bool exact;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourModes : public testing::TestWithParam<ColourCase> {};

// With exact colours the cells are the PC's, and the terminal beyond the
// grid is black, also where a resize has uncovered more of it; the
// terminal's own colours are left alone otherwise. NO_COLOR changes nothing.
TEST_P(ColourModes, FromTheTerminalOrTheOption) {
  const ColourCase& c = GetParam();
  PtyChild pty(30, 100);
  pty.start([&c](int report) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", c.colorterm, 1);
    setenv("NO_COLOR", "1", 1);
    return showUntilQ(report, frameWithText("READY", 0x16), {{c.chosen}});  // brown on blue
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  auto beyondIsBlack = [&] {
    for (auto [row, column] : {std::pair{1, 81},
                               {25, 100},
                               {26, 1},
                               {pty.screen.rows(), 100},
                               {pty.screen.rows(), pty.screen.columns()}}) {
      VtermScreen::CellRgb shown = pty.screen.rgb(row, column);
      if (!shown.directBackground || !(shown.background == VtermScreen::Rgb{0, 0, 0})) return false;
    }
    return true;
  };
  VtermScreen::CellRgb brown = pty.screen.rgb(1, 1);
  if (c.exact) {
    EXPECT_TRUE(brown.direct);
    EXPECT_EQ(brown.foreground, (VtermScreen::Rgb{170, 85, 0}));
    EXPECT_EQ(brown.background, (VtermScreen::Rgb{0, 0, 170}));
    EXPECT_TRUE(beyondIsBlack()) << pty.screen.text();
    pty.resize(35, 110);
    EXPECT_TRUE(pty.waitUntil(beyondIsBlack)) << "after a resize";
  } else {
    EXPECT_FALSE(brown.direct);
    EXPECT_EQ(pty.screen.cell(1, 1).foreground, 3);
    EXPECT_EQ(pty.screen.cell(1, 1).background, 4);
    EXPECT_FALSE(pty.screen.rgb(26, 1).directBackground);
  }
  // In both modes: grey on black would hide a cursor drawn in the cell's colours.
  EXPECT_EQ(pty.screen.cursorColour(), "rgb:aa/aa/aa");
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, ColourModes,
    testing::Values(ColourCase{"TruecolorTerminal", "truecolor", std::nullopt, true},
                    ColourCase{"SixteenColourTerminal", "", std::nullopt, false},
                    ColourCase{"AnsiChosen", "truecolor", platform::common::ColourMode::Ansi16,
                               false},
                    ColourCase{"VgaChosen", "", platform::common::ColourMode::Exact, true}),
    [](const auto& param) { return param.param.name; });

}  // namespace
