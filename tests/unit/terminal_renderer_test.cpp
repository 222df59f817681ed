/*
 * Feeds the bytes VtRenderer returns into VtermScreen, an emulated terminal, and judges the screen
 * that results, so the escape sequences may change as long as the picture does not. A test fills a
 * Cells frame, renders it with a cursor and feeds the string to the screen. The renderer keeps a
 * record of what it last sent and later frames are differences against it, so where a screen is
 * compared, the strings must reach it in the order they were rendered. drawOver goes before the
 * first render and finish after the last.
 */
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "platform/common/cp437.h"
#include "platform/terminal/vt_renderer.h"
#include "tests/support/frames.h"
#include "tests/support/vterm_screen.h"

namespace {

using platform::Cell;
using platform::Cells;
using platform::CursorView;
using platform::terminal::VtRenderer;
using testing_support::VtermScreen;

using testing_support::at;
using testing_support::blankFrame;

// Every cell of the frame as the terminal must show it.
void expectShows(const VtermScreen& screen, const Cells& cells) {
  // Rows and columns count from 1 while the frame is one flat array, row by row: row 2, column 1
  // is index (2 - 1) * 80 + 1 - 1 = 80.
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= platform::kColumns; ++column) {
      const Cell& c = cells[static_cast<std::size_t>((row - 1) * platform::kColumns + column - 1)];
      VtermScreen::Cell shown = screen.cell(row, column);
      // ASSERT leaves this helper at the first wrong cell, which avoids up to 2000 messages for
      // one shifted frame, but the calling test goes on.
      ASSERT_EQ(shown.glyph, platform::common::cp437ToUnicode(c.ch))
          << "row " << row << " column " << column;
      // Bit 7 of the attribute is the blink: 0x87 blinks, 0x07 does not. Colours are not compared
      // here, so tests that care about them check cells themselves.
      ASSERT_EQ(shown.blink, (c.attr & 0x80) != 0) << "row " << row << " column " << column;
    }
  }
}

// One attribute and what it must become. 0x1E has foreground 14 and background 1; swapping bits 0
// and 2 of each turns them into ANSI 11 and 4.
struct ColourCase {
  std::uint8_t ch;
  std::uint8_t attr;
  char32_t glyph;
  int foreground;  // ANSI palette index
  int background;
  bool blink;
};

// PC colours count blue, green, red from bit 0; ANSI counts red, green, blue.
TEST(VtRenderer, ShowsGlyphsInTheirPcColours) {
  const ColourCase cases[] = {
      {219, 0x09, U'█', 12, 0, false},  // light blue: bright ANSI blue
      {'A', 0x1E, U'A', 11, 4, false},  // yellow on blue
      {176, 0x4F, U'░', 15, 1, false},  // white on red
      {227, 0x26, U'π', 3, 2, false},   // brown on green
      {220, 0x35, U'▄', 5, 6, false},   // magenta on cyan
      {' ', 0x70, U' ', 0, 7, false},   // black on light grey
      {1, 0x87, U'☺', 7, 0, true},      // light grey, blinking
      {223, 0xCC, U'▀', 9, 1, true},    // light red on red, blinking
  };
  Cells cells = blankFrame();
  // Three rows and eleven columns apart, the eighth case lands on row 22, column 78, still inside
  // the grid.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    at(cells, 1 + static_cast<int>(i) * 3, 1 + static_cast<int>(i) * 11) = {cases[i].ch,
                                                                            cases[i].attr};
  // After a character in the last column of the last row, one more would wrap and scroll row 1
  // away. Row 1 holds the same block, so its loss would show.
  at(cells, 25, 80) = {cases[0].ch, cases[0].attr};

  VtRenderer renderer;
  VtermScreen screen(25, 80);
  screen.feed(renderer.render(cells, CursorView{}));

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ColourCase& c = cases[i];
    VtermScreen::Cell shown =
        screen.cell(1 + static_cast<int>(i) * 3, 1 + static_cast<int>(i) * 11);
    EXPECT_EQ(shown, (VtermScreen::Cell{c.glyph, c.foreground, c.background, c.blink}))
        << "attribute " << int{c.attr};
  }
  EXPECT_EQ(screen.cell(25, 80), (VtermScreen::Cell{U'█', 12, 0, false}));
  // A blank cell is painted as well, in palette colours 7 on 0, and not left in the terminal's
  // default colours, which read as -1.
  EXPECT_EQ(screen.cell(2, 2), (VtermScreen::Cell{U' ', 7, 0, false}));
  // The last cell must not have scrolled the screen.
  EXPECT_EQ(screen.cell(1, 1).glyph, U'█');
}

// The most parameters one CSI sequence carries in this output.
std::size_t mostParameters(std::string_view bytes) {
  std::size_t most = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 2)) {
    // Parameters are separated by semicolons, so there is one more than there are separators:
    // 38;2;255;255;85 has four and counts as five. A sequence without parameters counts as one.
    std::size_t count = 1;
    // Bytes 0x30 to 0x3F are the parameter bytes of a CSI sequence; the first byte outside that
    // range ends the count.
    for (std::size_t i = at + 2; i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F; ++i)
      count += bytes[i] == ';';
    most = std::max(most, count);
  }
  return most;
}

// Exact colours, blinking too, in sequences of at most ten parameters, the
// most mlterm takes (it shows no colour at all for a longer one); and still
// the PC's colours.
TEST(VtRenderer, ExactColoursInShortSequences) {
  Cells cells = blankFrame();
  at(cells, 1, 1) = {'A', 0x9E};  // blinking yellow on blue
  at(cells, 1, 2) = {'B', 0x16};  // brown on blue
  platform::terminal::RendererOptions options;
  options.exactColours = true;
  VtRenderer renderer(options);
  std::string bytes = renderer.render(cells, CursorView{});
  // 38;2;r;g;b and 48;2;r;g;b together already fill ten parameters, so the blink has to travel in
  // a sequence of its own.
  EXPECT_LE(mostParameters(bytes), 10u) << bytes;
  VtermScreen screen(25, 80);
  screen.feed(bytes);
  VtermScreen::CellRgb yellow = screen.rgb(1, 1);
  EXPECT_TRUE(yellow.direct);
  EXPECT_EQ(yellow.foreground, (VtermScreen::Rgb{255, 255, 85}));
  EXPECT_EQ(yellow.background, (VtermScreen::Rgb{0, 0, 170}));
  EXPECT_TRUE(screen.cell(1, 1).blink);
  // Brown breaks the pattern of the PC palette: the bits of colour 6 alone would give 170,170,0,
  // but its green is halved to 85.
  EXPECT_EQ(screen.rgb(1, 2).foreground, (VtermScreen::Rgb{170, 85, 0}));
  // The neighbour blinks, so this fails if the blink is not switched off between the two cells.
  EXPECT_FALSE(screen.cell(1, 2).blink);
}

TEST(VtRenderer, ShowsEveryCode) {
  Cells cells = blankFrame();
  // The codes fill three rows and 16 cells of the fourth. They include 7, 10 and 27, which would
  // ring, move or start a sequence if sent as raw bytes instead of as their glyphs.
  for (int code = 0; code < 256; ++code)
    cells[static_cast<std::size_t>(code)] = {static_cast<std::uint8_t>(code), 7};
  VtRenderer renderer;
  VtermScreen screen(25, 80);
  screen.feed(renderer.render(cells, CursorView{}));
  expectShows(screen, cells);
}

TEST(VtRenderer, FirstFrameClearsALargerTerminalAroundTheGrid) {
  VtermScreen screen(30, 100);
  std::string junk;
  // Exactly fills the 30 by 100 screen, so whatever the first frame fails to clear shows up as an
  // x.
  for (int i = 0; i < 30 * 100; ++i) junk += 'x';
  screen.feed(junk);

  Cells cells = blankFrame();
  at(cells, 1, 1) = {'T', 9};
  VtRenderer renderer;
  screen.feed(renderer.render(cells, CursorView{}));

  expectShows(screen, cells);
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(screen.cell(row, 81).glyph, U' ') << row;
  EXPECT_EQ(screen.rowText(26), "");
  EXPECT_EQ(screen.rowText(30), "");
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_FALSE(screen.usedAlternateScreen());
}

// A frame drawn as changes on top of earlier frames must look exactly like
// the same frame drawn whole on a fresh terminal.
TEST(VtRenderer, ChangesLeaveTheSameScreenAsAWholeRedraw) {
  // The fixed seed gives the same edits on each run, so a failure can be repeated.
  std::mt19937 random(7);
  Cells cells = blankFrame();
  VtRenderer renderer;
  VtermScreen screen(25, 80);
  std::size_t firstSize = 0;
  for (int frame = 0; frame < 30; ++frame) {
    // The first frame gets 2000 random edits, some hitting the same cell; later ones get 0 to 39.
    int edits = frame == 0 ? 2000 : static_cast<int>(random() % 40);
    for (int e = 0; e < edits; ++e) {
      auto i = random() % cells.size();
      cells[i] = {static_cast<std::uint8_t>(random() % 256), static_cast<std::uint8_t>(random())};
    }
    std::string bytes = renderer.render(cells, CursorView{});
    // The first frame's size is the yardstick: with at most 39 of 2000 cells edited, a quarter of
    // it is ample for changes and too little for a whole redraw.
    if (frame == 0)
      firstSize = bytes.size();
    else
      EXPECT_LT(bytes.size(), firstSize / 4) << "frame " << frame;
    screen.feed(bytes);
  }
  VtermScreen fresh(25, 80);
  // A renderer without history has to send the whole frame. Comparing the two screens covers
  // colours too, which expectShows leaves out.
  VtRenderer whole;
  fresh.feed(whole.render(cells, CursorView{}));
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(screen.cell(row, column), fresh.cell(row, column))
          << "row " << row << " column " << column;
  expectShows(screen, cells);
}

TEST(VtRenderer, UnchangedFrameSendsNothing) {
  Cells cells = blankFrame();
  VtRenderer renderer;
  CursorView cursor{5, 7, true, false};
  // The bytes can be dropped, because only the renderer's own record of the frame and cursor
  // matters here.
  renderer.render(cells, cursor);
  EXPECT_EQ(renderer.render(cells, cursor), "");
}

TEST(VtRenderer, InvalidateDrawsTheWholeFrameAgain) {
  Cells cells = blankFrame();
  at(cells, 3, 3) = {'Q', 0x1F};
  VtRenderer renderer;
  VtermScreen screen(25, 80);
  screen.feed(renderer.render(cells, CursorView{}));
  screen.feed("\x1b[2J");  // what a shell might do while the game is stopped
  // The renderer cannot know the screen was cleared. Without this call the unchanged frame would
  // render to nothing and the Q would stay lost.
  renderer.invalidate();
  screen.feed(renderer.render(cells, CursorView{}));
  EXPECT_EQ(screen.cell(3, 3), (VtermScreen::Cell{U'Q', 15, 4, false}));
}

// The cursor the game asks for, then what the terminal must report. Column 81 stands for a full
// line whose wrap is still pending, and shows at column 80.
struct CursorCase {
  CursorView view;
  bool visible;
  int row;
  int column;
  int shape;
};

TEST(VtRenderer, CursorShowsOnlyWhenAskedInTheShapeOfTheMode) {
  const CursorCase steps[] = {
      {{5, 10, true, false}, true, 5, 10, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {{5, 11, true, true}, true, 5, 11, VTERM_PROP_CURSORSHAPE_BLOCK},
      {{3, 81, true, false}, true, 3, 80, VTERM_PROP_CURSORSHAPE_UNDERLINE},  // pending wrap
      {{25, 1, true, false}, true, 25, 1, VTERM_PROP_CURSORSHAPE_UNDERLINE},
  };
  Cells cells = blankFrame();
  VtRenderer renderer;
  VtermScreen screen(25, 80);
  for (const CursorCase& step : steps) {
    // Drawing this cell moves the terminal's cursor to row 12, so the renderer must bring it back
    // to the place asked for.
    at(cells, 12, 40).ch =
        static_cast<std::uint8_t>(at(cells, 12, 40).ch + 1);  // something to draw
    screen.feed(renderer.render(cells, step.view));
    EXPECT_EQ(screen.cursorVisible(), step.visible);
    EXPECT_EQ(screen.cursorRow(), step.row);
    EXPECT_EQ(screen.cursorColumn(), step.column);
    EXPECT_EQ(screen.cursorShape(), step.shape);
    // The cells are unchanged, so only the cursor differs; hiding it makes the next step show it
    // anew.
    screen.feed(renderer.render(cells, CursorView{}));
    EXPECT_FALSE(screen.cursorVisible());
  }
}

TEST(VtRenderer, FinishLeavesTheScreenAndStartsAFreshLineBelowIt) {
  Cells cells = blankFrame();
  at(cells, 25, 1) = {'E', 0x4E};
  at(cells, 1, 1) = {'T', 0x09};
  VtRenderer renderer;
  VtermScreen screen(30, 80);
  screen.feed(renderer.render(cells, CursorView{10, 4, true, true}));
  screen.feed(renderer.finish());
  // Stands in for the shell's prompt: its place and its default colours show that finish left the
  // cursor in column 1 and reset the attributes.
  screen.feed("$");

  EXPECT_EQ(screen.cell(1, 1), (VtermScreen::Cell{U'T', 12, 0, false}));
  EXPECT_EQ(screen.cell(25, 1), (VtermScreen::Cell{U'E', 11, 1, false}));
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);  // libvterm's default
  EXPECT_EQ(screen.cursorRow(), 26);
  EXPECT_EQ(screen.cell(26, 1), (VtermScreen::Cell{U'$', -1, -1, false}));
}

TEST(VtRenderer, FinishOnAnExactFitScrollsTheGridUpOneRow) {
  Cells cells = blankFrame();
  at(cells, 2, 1) = {'2', 7};
  VtRenderer renderer;
  // There is no row 26 here, so the fresh line scrolls: the text of row 2 moves to row 1 and the
  // cursor lands on row 25.
  VtermScreen screen(25, 80);
  screen.feed(renderer.render(cells, CursorView{}));
  screen.feed(renderer.finish());
  EXPECT_EQ(screen.rowText(1), "2");
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

void putText(Cells& cells, int row, int column, std::string_view text) {
  // Nothing wraps at the right edge, so the text must fit in the row from the column given.
  for (char c : text) at(cells, row, column++) = {static_cast<std::uint8_t>(c), 7};
}

// What a shell left on the terminal: a line on each row from the first, the
// cursor on the row after them.
void showShellLines(VtermScreen& screen, int lines) {
  for (int i = 1; i <= lines; ++i) screen.feed("line " + std::to_string(i) + "\r\n");
}

TEST(VtRenderer, OverWhatTheTerminalShowedOnlyTheGamesCellsAreDrawn) {
  VtermScreen screen(30, 100);
  showShellLines(screen, 3);
  // Puts text outside the grid on both sides, then returns the cursor to row 4, where the three
  // lines had left it.
  screen.feed("\x1b[28;90Hjunk\x1b[4;1H");
  Cells cells = blankFrame();
  putText(cells, 5, 1, "Error");
  at(cells, 2, 7) = {'!', 0x1E};
  VtRenderer renderer;
  // Must come before the first render, which would otherwise clear the terminal.
  renderer.drawOver();
  screen.feed(renderer.render(cells, CursorView{6, 1, false, false}, {}));

  EXPECT_EQ(screen.rowText(1), "line 1");
  EXPECT_EQ(screen.rowText(2), "line 2!");
  EXPECT_EQ(screen.cell(2, 7), (VtermScreen::Cell{U'!', 11, 4, false}));
  EXPECT_EQ(screen.rowText(3), "line 3");
  EXPECT_EQ(screen.rowText(5), "Error");
  EXPECT_EQ(screen.cell(5, 1), (VtermScreen::Cell{U'E', 7, 0, false}));
  // Colours of -1 show that this blank cell of the game was not drawn at all; a drawn one would
  // read 7 on 0.
  EXPECT_EQ(screen.cell(5, 6), (VtermScreen::Cell{U' ', -1, -1, false}));
  EXPECT_EQ(screen.rowText(28), std::string(89, ' ') + "junk");
}

// The game's scrolls scroll the terminal, so what it showed moves with the
// game's lines instead of being written over.
TEST(VtRenderer, ScrollsOverWhatTheTerminalShowedMoveItAlong) {
  VtermScreen screen(25, 80);
  showShellLines(screen, 24);
  VtRenderer renderer;
  renderer.drawOver();
  Cells cells = blankFrame();
  putText(cells, 25, 1, "Report");
  screen.feed(renderer.render(cells, CursorView{}, {}));
  EXPECT_EQ(screen.rowText(24), "line 24");
  EXPECT_EQ(screen.rowText(25), "Report");

  cells = blankFrame();  // the whole screen scrolled, then a line at the bottom
  putText(cells, 24, 1, "Report");
  putText(cells, 25, 1, "Hit a key");
  screen.feed(renderer.render(cells, CursorView{}, {false, {{1, 25}}, {}}));
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(screen.rowText(row), "line " + std::to_string(row + 1));
  EXPECT_EQ(screen.rowText(24), "Report");
  EXPECT_EQ(screen.rowText(25), "Hit a key");

  cells = blankFrame();  // rows 1-24 scrolled twice: row 25 stays
  putText(cells, 22, 1, "Report");
  putText(cells, 25, 1, "Hit a key");
  screen.feed(renderer.render(cells, CursorView{}, {false, {{1, 24}, {1, 24}}, {}}));
  for (int row = 1; row <= 21; ++row)
    EXPECT_EQ(screen.rowText(row), "line " + std::to_string(row + 3));
  EXPECT_EQ(screen.rowText(22), "Report");
  EXPECT_EQ(screen.rowText(23), "");
  EXPECT_EQ(screen.rowText(24), "");
  EXPECT_EQ(screen.rowText(25), "Hit a key");
}

TEST(VtRenderer, TheGamesFirstWholeClearClearsTheTerminalAroundTheGrid) {
  VtermScreen screen(30, 100);
  // One character short of full, so the cursor rests on the last cell with no wrap pending.
  screen.feed(std::string(30 * 100 - 1, 'x'));
  VtRenderer renderer;
  renderer.drawOver();
  Cells cells = blankFrame();
  putText(cells, 1, 1, "Error");
  screen.feed(renderer.render(cells, CursorView{}, {}));
  EXPECT_EQ(screen.cell(2, 1).glyph, U'x');

  cells = blankFrame();
  at(cells, 3, 3) = {'T', 9};
  // With the clear reported, blank cells count as drawn, and the x's go both inside the grid and
  // around it.
  screen.feed(renderer.render(cells, CursorView{}, {true, {{1, 25}}, {}}));
  expectShows(screen, cells);
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(screen.cell(row, 81).glyph, U' ') << row;
  EXPECT_EQ(screen.rowText(30), "");
  EXPECT_FALSE(screen.usedAlternateScreen());
}

struct FinishCase {
  CursorView cursor;
  int row;  // where the shell goes on, in column 1
};

// The shell goes on below the game's last line, not below the grid: the
// rows under it are still the terminal's own.
TEST(VtRenderer, FinishOverWhatTheTerminalShowedStartsAFreshLineAtTheGamesCursor) {
  // In column 1 the cursor's row is already fresh and is used as it is. After the 31 characters of
  // text, or at column 81 with the wrap pending, the shell moves on from row 7 to row 8.
  const FinishCase cases[] = {
      {{8, 1, false, false}, 8},
      {{7, 32, true, true}, 8},
      {{7, 81, false, false}, 8},
  };
  for (const FinishCase& c : cases) {
    VtermScreen screen(30, 80);
    showShellLines(screen, 5);
    VtRenderer renderer;
    renderer.drawOver();
    Cells cells = blankFrame();
    putText(cells, 7, 1, "Hit any key to return to system");
    screen.feed(renderer.render(cells, c.cursor, {}));
    screen.feed(renderer.finish());
    EXPECT_EQ(screen.rowText(5), "line 5");
    EXPECT_EQ(screen.rowText(7), "Hit any key to return to system");
    EXPECT_EQ(screen.cursorRow(), c.row) << c.cursor.row << "," << c.cursor.column;
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_TRUE(screen.cursorVisible());
  }
}

TEST(VtRenderer, TooSmallMessageNamesBothSizesAndTheNextFrameIsWhole) {
  Cells cells = blankFrame();
  at(cells, 1, 1) = {'G', 7};
  VtRenderer renderer;
  VtermScreen screen(20, 60);
  screen.feed(renderer.render(cells, CursorView{}));
  // Takes columns before rows, the reverse of VtermScreen's constructor and resize.
  screen.feed(renderer.tooSmall(60, 20));
  std::string text = screen.words();
  EXPECT_NE(text.find("at least 80 columns by 25 rows"), std::string::npos) << text;
  EXPECT_NE(text.find("60 columns by 20 rows"), std::string::npos) << text;
  EXPECT_EQ(screen.cell(1, 1).glyph, U'T');

  screen.resize(25, 80);
  // The frame is the same as before and invalidate was not called, so tooSmall itself must make
  // the renderer forget what it drew, or the message would stay.
  screen.feed(renderer.render(cells, CursorView{}));
  expectShows(screen, cells);
}

}  // namespace
