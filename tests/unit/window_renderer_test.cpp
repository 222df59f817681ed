/*
 * Checks the text-mode window drawing pixel by pixel and the timing of its blinking. The drawing
 * tests fill a grid of character and attribute cells, render it with a cursor and a blink phase,
 * and compare single pixels with colours worked out from the attribute or with bits of the font
 * table. One test keeps a screen object across several updates, so its steps depend on their
 * order. The timing test needs no screen: it maps nanosecond times to phases and back to the next
 * change.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/common/blink.h"
#include "platform/common/font.h"
#include "platform/common/pixel_screen.h"

namespace {

using platform::Cell;
using platform::Cells;
using platform::CursorView;
using platform::Nanos;
using platform::common::BlinkPhase;
using platform::common::kCellHeight;
using platform::common::kCellWidth;
using platform::common::kFont;
using platform::common::kScreenHeight;
using platform::common::kScreenWidth;
using platform::common::Pixels;
using platform::common::renderScreen;

// The first flag shows blinking text, the second the cursor.
constexpr BlinkPhase kBothShown{true, true};
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kGrey = 0xAAAAAA;
constexpr std::uint32_t kBlack = 0x000000;

// Attribute 7 is grey on black, so an untouched cell renders black, yet a cursor placed in it is
// grey.
Cells blankCells() {
  Cells cells;
  cells.fill(Cell{' ', 7});
  return cells;
}

// Rows count from 1 to 25 and columns from 1 to 80, with no range check. Row 4, column 10 becomes
// index 3 * 80 + 9 = 249.
void put(Cells& cells, int row, int column, std::uint8_t ch, std::uint8_t attr) {
  cells[static_cast<std::size_t>((row - 1) * platform::kColumns + column - 1)] = {ch, attr};
}

// A pixel of a cell: x 0-8, y 0-15 inside the cell at a 1-based row and column.
std::uint32_t at(const Pixels& p, int row, int column, int x, int y) {
  return p[static_cast<std::size_t>(((row - 1) * kCellHeight + y) * kScreenWidth +
                                    (column - 1) * kCellWidth + x)];
}

// Bit 7 is the leftmost pixel. x must be 0-7, as the font holds no ninth column; callers treat x =
// 8 separately.
bool glyphBit(std::uint8_t ch, int x, int y) {
  return kFont[ch][static_cast<std::size_t>(y)] & (0x80 >> x);
}

TEST(WindowRenderer, TheScreenIs720By400) {
  EXPECT_EQ(renderScreen(blankCells(), {}, kBothShown).size(), 720u * 400u);
  EXPECT_EQ(kScreenWidth, 720);
  EXPECT_EQ(kScreenHeight, 400);
}

TEST(WindowRenderer, AGlyphIsDrawnInItsColoursWithABlankNinthColumn) {
  Cells cells = blankCells();
  put(cells, 4, 10, 'A', 0x1E);  // yellow on blue
  Pixels p = renderScreen(cells, {}, kBothShown);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(at(p, 4, 10, x, y), glyphBit('A', x, y) ? kYellow : kBlue);
    EXPECT_EQ(at(p, 4, 10, 8, y), kBlue);
  }
  EXPECT_EQ(at(p, 4, 11, 0, 7), kBlack);  // the next cell is untouched
}

// The line-drawing codes 192-223 join up across the gap between cells.
TEST(WindowRenderer, TheNinthColumnRepeatsTheEighthOnlyForCodes192To223) {
  struct Case {
    std::uint8_t ch;
    bool repeats;
  };
  for (Case c : {Case{178, false}, Case{192, true}, Case{196, true}, Case{205, true},
                 Case{219, true}, Case{223, true}, Case{236, false}, Case{'_', false}}) {
    Cells cells = blankCells();
    put(cells, 1, 1, c.ch, 0x07);
    Pixels p = renderScreen(cells, {}, kBothShown);
    bool lit = false;
    for (int y = 0; y < kCellHeight; ++y) {
      std::uint32_t expected = c.repeats ? at(p, 1, 1, 7, y) : kBlack;
      EXPECT_EQ(at(p, 1, 1, 8, y), expected) << "code " << int(c.ch) << " row " << y;
      // A code with an empty eighth column would give a black ninth one whether or not it is
      // repeated, so the comparison proves something only if a pixel here is lit.
      lit = lit || at(p, 1, 1, 7, y) == kGrey;
    }
    EXPECT_TRUE(lit) << "code " << int(c.ch) << " has no pixel in its eighth column";
  }
}

TEST(WindowRenderer, ColoursAreThePcPalette) {
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  Cells cells = blankCells();
  for (int colour = 0; colour < 16; ++colour) {
    // Code 219 is the solid block, so any pixel inside it has the foreground colour; the space
    // below shows only background.
    put(cells, 1, colour + 1, 219, static_cast<std::uint8_t>(colour));
    // Backgrounds use the colours 0-7.
    put(cells, 2, colour + 1, ' ', static_cast<std::uint8_t>((colour & 7) << 4 | 15));
  }
  Pixels p = renderScreen(cells, {}, kBothShown);
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(at(p, 1, colour + 1, 3, 5), expected[colour]) << "foreground " << colour;
    EXPECT_EQ(at(p, 2, colour + 1, 3, 5), expected[colour & 7]) << "background " << colour;
  }
}

TEST(WindowRenderer, BlinkingTextLosesItsForegroundWhileHidden) {
  Cells cells = blankCells();
  put(cells, 5, 5, 219, 0x9E);  // blinking yellow on blue
  put(cells, 5, 6, 219, 0x1E);  // the same, steady
  Pixels shown = renderScreen(cells, {}, {true, true});
  Pixels hidden = renderScreen(cells, {}, {false, true});
  EXPECT_EQ(at(shown, 5, 5, 2, 2), kYellow);
  EXPECT_EQ(at(hidden, 5, 5, 2, 2), kBlue);
  // The ninth column of code 219 copies the eighth, so it has to vanish together with the glyph.
  EXPECT_EQ(at(hidden, 5, 5, 8, 2), kBlue);
  EXPECT_EQ(at(hidden, 5, 6, 2, 2), kYellow);
}

// The cursor in the cell's foreground: scan lines 13 and 14 in overwrite
// mode, as a VGA shows it, the lower half in insert mode, nothing in its
// hidden phase.
TEST(WindowRenderer, TheCursorHasAShapeForEachMode) {
  struct Case {
    const char* name;
    CursorView cursor;
    BlinkPhase phase;
    int firstLine;  // 16: no cursor
    int endLine;    // one past the last
  };
  for (const Case& c : {
           Case{"overwrite", {3, 7, true, false}, {true, true}, 13, 15},
           Case{"insert", {3, 7, true, true}, {true, true}, 8, 16},
           Case{"hidden phase", {3, 7, true, true}, {true, false}, 16, 16},
           Case{"not shown", {3, 7, false, false}, {true, true}, 16, 16},
           Case{"blinking text hidden", {3, 7, true, false}, {false, true}, 13, 15},
       }) {
    Cells cells = blankCells();
    put(cells, 3, 7, 'g', 0x9E);  // blinking yellow on blue: the cursor stays yellow
    Pixels p = renderScreen(cells, c.cursor, c.phase);
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        // 'g' lies outside 192-223, so its ninth column is background, whereas the cursor spans
        // all nine.
        bool glyph = x < 8 && c.phase.textShown && glyphBit('g', x, y);
        bool cursor = y >= c.firstLine && y < c.endLine;
        std::uint32_t expected = cursor || glyph ? kYellow : kBlue;
        // A wrong shape would fail at up to 144 pixels a case, so the first mismatch ends the
        // test.
        ASSERT_EQ(at(p, 3, 7, x, y), expected) << c.name << " x " << x << " y " << y;
      }
    }
  }
}

TEST(WindowRenderer, ACursorAfterColumn80IsDrawnInColumn80) {
  Pixels p = renderScreen(blankCells(), {25, 81, true, false}, kBothShown);
  EXPECT_EQ(at(p, 25, 80, 0, 14), kGrey);
  EXPECT_EQ(at(p, 25, 80, 0, 12), kBlack);
}

TEST(WindowRenderer, AnUpdateReportsWhetherAnyPixelChanged) {
  platform::common::PixelScreen screen;
  Cells cells = blankCells();
  CursorView cursor{1, 1, true, false};
  EXPECT_TRUE(screen.update(cells, cursor, {true, true}));
  EXPECT_FALSE(screen.update(cells, cursor, {true, true}));
  EXPECT_FALSE(screen.update(cells, cursor, {false, true}));  // nothing blinks
  EXPECT_TRUE(screen.update(cells, cursor, {false, false}));  // the cursor does
  // The area is x, y, width and height in pixels. It covers the whole cell, though the overwrite
  // cursor fills only two scan lines.
  EXPECT_EQ(screen.changedArea(), (platform::common::PixelArea{0, 0, 9, 16}));
  put(cells, 9, 9, 'x', 0x87);
  put(cells, 10, 12, 'y', 0x07);
  EXPECT_TRUE(screen.update(cells, cursor, {false, false}));
  // The area encloses both cells: columns 9 to 12 and rows 9 to 10. The blinking 'x' counts
  // although this phase hides it and its cell stays black.
  EXPECT_EQ(screen.changedArea(), (platform::common::PixelArea{8 * 9, 8 * 16, 4 * 9, 2 * 16}));
  EXPECT_TRUE(screen.update(cells, cursor, {true, false}));
  // Only the 'x' has the blink bit, so turning the text phase on redraws its cell alone.
  EXPECT_EQ(screen.changedArea(), (platform::common::PixelArea{8 * 9, 8 * 16, 9, 16}));
  // After this chain of partial updates the kept picture must equal one rendered from nothing.
  EXPECT_EQ(screen.pixels(), renderScreen(cells, cursor, {true, false}));
}

// 70 frames a second: the cursor changes every 8 frames, blinking text every 16.
TEST(WindowBlink, PhasesFollowTheFramesOf70Hz) {
  using platform::common::blinkPhaseAt;
  using platform::common::nextBlinkChange;
  constexpr Nanos kEighthFrame = 114'285'715;  // 8/70 s, rounded up
  EXPECT_EQ(blinkPhaseAt(0), (BlinkPhase{true, true}));
  EXPECT_EQ(blinkPhaseAt(kEighthFrame - 1), (BlinkPhase{true, true}));
  EXPECT_EQ(blinkPhaseAt(kEighthFrame), (BlinkPhase{true, false}));
  EXPECT_EQ(blinkPhaseAt(2 * kEighthFrame), (BlinkPhase{false, true}));
  EXPECT_EQ(nextBlinkChange(0, true), kEighthFrame);
  // With false only the 16-frame text change counts. 16/70 s rounded up is one nanosecond less
  // than twice kEighthFrame, so each change is rounded from its exact time, not summed from
  // rounded steps.
  EXPECT_EQ(nextBlinkChange(0, false), 228'571'429);
  // Exactly at the change; no drift after a long uptime.
  Nanos late = 1'000'000 * 1'000'000'000LL + 3;
  Nanos next = nextBlinkChange(late, true);
  EXPECT_GT(next, late);
  EXPECT_LE(next - late, kEighthFrame);
  // One nanosecond before the change the phase is still the old one and at the change it is the
  // new one, so next can be neither early nor late.
  EXPECT_EQ(blinkPhaseAt(next - 1).cursorShown, blinkPhaseAt(late).cursorShown);
  EXPECT_NE(blinkPhaseAt(next).cursorShown, blinkPhaseAt(late).cursorShown);
}

}  // namespace
