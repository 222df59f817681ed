// The PC's colour text display as pixels: 80x25 cells of 9x16 pixels, 720x400
// in all. Pure: no window or canvas, so every front end that draws pixels
// shares it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/common/blink.h"
#include "platform/platform.h"

namespace platform::common {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kScreenWidth = kColumns * kCellWidth;
constexpr int kScreenHeight = kRows * kCellHeight;

// 0xRRGGBB, row by row from the top left.
using Pixels = std::vector<std::uint32_t>;

// The screen as the PC shows it at a blink phase: the glyph in the foreground
// colour on the background (bits 4-6), the ninth column repeating the eighth
// for the line-drawing codes 192-223 and blank for the others; a cell with
// the blink bit loses its foreground while blinking text is hidden. The
// cursor, in the cell's foreground colour, covers scan lines 13 and 14
// (overwrite) or the lower half (insert) while it is in its shown phase.
Pixels renderScreen(const Cells& cells, const CursorView& cursor, BlinkPhase phase);

// A rectangle of pixels.
struct PixelArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelArea&) const = default;
};

// Keeps the pixels of the frame drawn last and redraws only the cells that
// look different now.
class PixelScreen {
 public:
  PixelScreen();
  // True when any pixel changed.
  bool update(const Cells& cells, const CursorView& cursor, BlinkPhase phase);
  const Pixels& pixels() const { return pixels_; }
  // The smallest rectangle that holds every cell the last update redrew.
  PixelArea changedArea() const { return changed_; }

 private:
  struct Look {
    std::uint8_t ch = 0;
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    std::uint8_t cursorTop = kCellHeight;  // the first scan line of the cursor
    std::uint8_t cursorEnd = kCellHeight;  // one past its last
    std::uint8_t cursorColour = 0;
    bool operator==(const Look&) const = default;
  };
  void draw(int index, Look look);

  std::array<Look, kRows * kColumns> looks_{};
  Pixels pixels_;
  PixelArea changed_;
  bool drawn_ = false;
};

}  // namespace platform::common
