// Frames of the text screen for the renderer tests: all blank, and a cell by
// its row and column, counted from 1 as the game counts them.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace testing_support {

inline platform::Cell& at(platform::Cells& cells, int row, int column) {
  return cells[static_cast<std::size_t>((row - 1) * platform::kColumns + column - 1)];
}

inline platform::Cells blankFrame() {
  platform::Cells cells;
  cells.fill(platform::Cell{' ', 7});
  return cells;
}

}  // namespace testing_support
