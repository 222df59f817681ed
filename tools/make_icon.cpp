// Builds the game's icon from its title picture: the title's first letter in
// the picture's double frame, drawn by the window's own renderer and written
// as square PNG files.
//
// usage: make_icon INTRO.b OUTPUT_PREFIX SIZE...
//
// INTRO.b is the built title picture (a 7-byte header, then a character and
// an attribute byte for each of the 80x25 cells); each SIZE gives the file
// OUTPUT_PREFIX<SIZE>.png of SIZE x SIZE pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/text_screen.h"
#include "platform/common/pixel_screen.h"
#include "tests/support/png_file.h"

namespace {

using platform::common::kCellHeight;
using platform::common::kCellWidth;
using platform::common::kScreenWidth;
using platform::kColumns;
using platform::kRows;

// The icon is 16 cells by 9, 144 pixels square at the PC's 9x16 cells.
constexpr int kIconColumns = 16;
constexpr int kIconRows = 9;
constexpr int kIconPixels = kIconColumns * kCellWidth;
static_assert(kIconRows * kCellHeight == kIconPixels);

// Where the letter "V" of the title stands in the picture: 6 cells by 6.
constexpr int kLetterRow = 2;
constexpr int kLetterColumn = 2;
constexpr int kLetterSize = 6;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "make_icon: %s\n", message.c_str());
  std::exit(1);
}

// The picture as the game loads it: the console's screen-image reader.
platform::Cells readPicture(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file) fail("cannot read " + path);
  console::TextScreen screen;
  try {
    screen.showScreenImage(bytes);
  } catch (const std::exception&) {
    fail(path + " is not a built picture");
  }
  return screen.cells();
}

// The frame's corners and sides and the letter, taken from the picture and
// set in the top left of an otherwise blank screen.
platform::Cells iconCells(const platform::Cells& picture) {
  auto at = [&](int row, int column) { return picture[static_cast<std::size_t>(row * kColumns + column)]; };
  platform::Cells cells;
  cells.fill({' ', 0x07});
  auto put = [&](int row, int column, platform::Cell cell) {
    cells[static_cast<std::size_t>(row * kColumns + column)] = cell;
  };
  const int last = kIconRows - 1;
  const int right = kIconColumns - 1;
  for (int column = 1; column < right; ++column) {
    put(0, column, at(0, 1));
    put(last, column, at(kRows - 1, 1));
  }
  for (int row = 1; row < last; ++row) {
    put(row, 0, at(1, 0));
    put(row, right, at(1, kColumns - 1));
  }
  put(0, 0, at(0, 0));
  put(0, right, at(0, kColumns - 1));
  put(last, 0, at(kRows - 1, 0));
  put(last, right, at(kRows - 1, kColumns - 1));
  // One blank row above the letter; its last row holds only the top halves
  // of blocks, so half a row stays blank below it.
  const int top = 2;
  const int left = (kIconColumns - kLetterSize) / 2;
  for (int row = 0; row < kLetterSize; ++row) {
    for (int column = 0; column < kLetterSize; ++column) {
      put(top + row, left + column, at(kLetterRow + row, kLetterColumn + column));
    }
  }
  return cells;
}

// One colour channel's value of a pixel.
double channel(std::uint32_t pixel, int shift) { return static_cast<double>(pixel >> shift & 0xFF); }

// The square of side `from` scaled to `size`: each output pixel is the mean
// of the source area it covers, so small sizes keep the letter's shape as
// shades rather than dropping rows; larger sizes repeat whole pixels first.
platform::common::Pixels scaled(const platform::common::Pixels& square, int from, int size) {
  int repeat = std::max(1, (size + from - 1) / from);
  int big = from * repeat;
  double step = static_cast<double>(big) / size;
  platform::common::Pixels out(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      double weight = 0;
      double top = y * step;
      double left = x * step;
      for (int sy = static_cast<int>(top); sy < big && sy < top + step; ++sy) {
        double wy = std::min<double>(sy + 1, top + step) - std::max<double>(sy, top);
        for (int sx = static_cast<int>(left); sx < big && sx < left + step; ++sx) {
          double wx = std::min<double>(sx + 1, left + step) - std::max<double>(sx, left);
          std::uint32_t pixel = square[static_cast<std::size_t>(sy / repeat * from + sx / repeat)];
          for (int c = 0; c < 3; ++c) sum[c] += wx * wy * channel(pixel, 16 - 8 * c);
          weight += wx * wy;
        }
      }
      std::uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        pixel = pixel << 8 | static_cast<std::uint32_t>(std::lround(sum[c] / weight));
      }
      out[static_cast<std::size_t>(y * size + x)] = pixel;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) fail("usage: make_icon INTRO.b OUTPUT_PREFIX SIZE...");
  platform::common::Pixels screen =
      platform::common::renderScreen(iconCells(readPicture(argv[1])), {}, {true, true});
  platform::common::Pixels square;
  for (int y = 0; y < kIconPixels; ++y) {
    auto row = screen.begin() + y * kScreenWidth;
    square.insert(square.end(), row, row + kIconPixels);
  }
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size < 1 || size > 4096) fail(std::string("not a size: ") + argv[i]);
    std::string path = argv[2] + std::to_string(size) + ".png";
    if (!testing_support::writePng(path, size, size, scaled(square, kIconPixels, size))) {
      fail("cannot write " + path);
    }
  }
  return 0;
}
