/*
 * Draws the text screen into a pixel buffer, redrawing only the cells whose appearance changed.
 * For each cell, update reduces the character, attribute, cursor and blink phase to a Look and
 * compares it with the one last drawn there. Cells that differ go to draw, and their bounding
 * rectangle is kept in changed_ for whoever shows the pixels.
 */
#include "platform/common/pixel_screen.h"

#include <algorithm>

#include "platform/common/font.h"
#include "platform/common/pc_palette.h"

namespace platform::common {

namespace {

// The scan lines the cursor covers, first and one past the last: in overwrite
// mode lines 13 and 14, as a VGA shows it after start-up; in insert mode the
// lower half.
constexpr std::uint8_t kOverwriteCursorTop = 13;
constexpr std::uint8_t kOverwriteCursorEnd = 15;
constexpr std::uint8_t kInsertCursorTop = kCellHeight / 2;
constexpr std::uint8_t kInsertCursorEnd = kCellHeight;

// Packs as 0xRRGGBB: colour 6, {170, 85, 0}, gives 0xAA5500. The colour must be 0 to 15.
std::uint32_t pixelOf(std::uint8_t colour) {
  Rgb rgb = kPcPalette[colour];
  return static_cast<std::uint32_t>(rgb.r << 16 | rgb.g << 8 | rgb.b);
}

bool repeatsEighthColumn(std::uint8_t ch) { return ch >= 192 && ch <= 223; }

// The cell the cursor is drawn in: column 81 shows in column 80.
int cursorIndex(const CursorView& cursor) {
  // A position off the screen gives -1, which matches no cell, so no cursor is drawn.
  if (cursor.row < 1 || cursor.row > kRows || cursor.column < 1) return -1;
  return (cursor.row - 1) * kColumns + std::min(cursor.column, kColumns) - 1;
}

}  // namespace

PixelScreen::PixelScreen() : pixels_(static_cast<std::size_t>(kScreenWidth * kScreenHeight)) {}

bool PixelScreen::update(const Cells& cells, const CursorView& cursor, BlinkPhase phase) {
  int cursorAt = cursor.visible && phase.cursorShown ? cursorIndex(cursor) : -1;
  // The bounds start inside out, so the first changed cell sets all four, and a bottom still at -1
  // means nothing changed.
  int top = kRows, bottom = -1, left = kColumns, right = -1;
  for (int i = 0; i < kRows * kColumns; ++i) {
    Cell cell = cells[static_cast<std::size_t>(i)];
    Look look;
    look.ch = cell.ch;
    // Bit 7 means blinking, so the background has three bits: attribute 0x9E is blinking colour 14
    // on colour 1.
    look.background = static_cast<std::uint8_t>(cell.attr >> 4 & 7);
    bool hidden = (cell.attr & 0x80) && !phase.textShown;
    look.foreground = hidden ? look.background : static_cast<std::uint8_t>(cell.attr & 15);
    if (i == cursorAt) {
      look.cursorTop = cursor.insertShape ? kInsertCursorTop : kOverwriteCursorTop;
      look.cursorEnd = cursor.insertShape ? kInsertCursorEnd : kOverwriteCursorEnd;
      // Taken from the attribute, not look.foreground, so the cursor stays visible while blinking
      // text is hidden.
      look.cursorColour = static_cast<std::uint8_t>(cell.attr & 15);
    }
    Look& last = looks_[static_cast<std::size_t>(i)];
    // Until the first update has finished, looks_ describes nothing on the screen, so every cell
    // is drawn.
    if (drawn_ && look == last) continue;
    last = look;
    draw(i, look);
    top = std::min(top, i / kColumns);
    bottom = std::max(bottom, i / kColumns);
    left = std::min(left, i % kColumns);
    right = std::max(right, i % kColumns);
  }
  drawn_ = true;
  if (bottom < 0) {
    changed_ = {};
    return false;
  }
  // One rectangle around all changes: cells in columns 3 and 10 give a width of 8 cells, unchanged
  // ones between them included.
  changed_ = {left * kCellWidth, top * kCellHeight, (right - left + 1) * kCellWidth,
              (bottom - top + 1) * kCellHeight};
  return true;
}

void PixelScreen::draw(int index, Look look) {
  const Glyph& glyph = kFont[look.ch];
  std::uint32_t foreground = pixelOf(look.foreground);
  std::uint32_t background = pixelOf(look.background);
  std::uint32_t cursor = pixelOf(look.cursorColour);
  int left = index % kColumns * kCellWidth;
  int top = index / kColumns * kCellHeight;
  for (int y = 0; y < kCellHeight; ++y) {
    std::uint32_t* row = &pixels_[static_cast<std::size_t>((top + y) * kScreenWidth + left)];
    // The cursor is a solid bar that replaces the glyph on its lines.
    if (y >= look.cursorTop && y < look.cursorEnd) {
      std::fill(row, row + kCellWidth, cursor);
      continue;
    }
    // Bit 0 is the ninth column.
    unsigned bits = static_cast<unsigned>(glyph[static_cast<std::size_t>(y)]) << 1;
    // Copies the eighth column into the ninth so that horizontal lines join between cells: 0xFF
    // becomes 0x1FE, then 0x1FF.
    if (repeatsEighthColumn(look.ch)) bits |= bits >> 1 & 1;
    for (int x = 0; x < kCellWidth; ++x) {
      row[x] = (bits >> (kCellWidth - 1 - x) & 1) ? foreground : background;
    }
  }
}

// A new PixelScreen has drawn nothing yet, so this is a full drawing, independent of earlier
// updates.
Pixels renderScreen(const Cells& cells, const CursorView& cursor, BlinkPhase phase) {
  PixelScreen screen;
  screen.update(cells, cursor, phase);
  return screen.pixels();
}

}  // namespace platform::common
