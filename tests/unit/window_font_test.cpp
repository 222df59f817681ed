#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/common/font.h"
#include "platform/common/pixel_screen.h"

namespace {

using platform::common::Glyph;
using platform::common::kCellHeight;
using platform::common::kCellWidth;
using platform::common::kFont;
using platform::common::kScreenWidth;

constexpr std::uint32_t kWhite = 0xAAAAAA;
constexpr std::uint32_t kBlack = 0x000000;

// The glyphs as the renderer draws them: all 256 codes in light grey on
// black, 16 a row; the scan lines of each code's left eight columns, one
// byte a line, bit 7 the leftmost pixel, as a VGA BIOS stores its font.
// The ninth column is checked on the way.
std::string drawnTable() {
  platform::Cells cells{};
  for (int code = 0; code < 256; ++code) {
    cells[static_cast<std::size_t>(code / 16 * platform::kColumns + code % 16)] = {
        static_cast<std::uint8_t>(code), 0x07};
  }
  platform::common::Pixels pixels =
      platform::common::renderScreen(cells, platform::CursorView{}, {true, true});
  std::string table;
  for (int code = 0; code < 256; ++code) {
    for (int line = 0; line < kCellHeight; ++line) {
      const std::uint32_t* row = &pixels[static_cast<std::size_t>(
          (code / 16 * kCellHeight + line) * kScreenWidth + code % 16 * kCellWidth)];
      unsigned byte = 0;
      for (int x = 0; x < 8; ++x) {
        EXPECT_TRUE(row[x] == kWhite || row[x] == kBlack) << "code " << code;
        byte = byte << 1 | (row[x] == kWhite ? 1 : 0);
      }
      bool lineDrawing = code >= 192 && code <= 223;
      EXPECT_EQ(row[8], lineDrawing ? row[7] : kBlack)
          << "code " << code << ", scan line " << line << ": ninth column";
      table += static_cast<char>(byte);
    }
  }
  return table;
}

// What the window and the browser draw is, glyph for glyph, the 8x16 font
// table of the VGA BIOS image in Debian's vgabios package, code 0 first.
TEST(WindowFont, TheRendererDrawsThePackagesVgaFontTable) {
  std::ifstream in(VORNAKESTER_VGA_BIOS, std::ios::binary);
  ASSERT_TRUE(in) << VORNAKESTER_VGA_BIOS;
  std::string rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string drawn = drawnTable();
  ASSERT_EQ(drawn.size(), 4096u);
  ASSERT_EQ(drawn.substr(0, 16), std::string(16, '\0'));
  std::size_t at = rom.find(drawn);
  EXPECT_NE(at, std::string::npos) << "the glyphs drawn are not a table of " VORNAKESTER_VGA_BIOS;
}

// Every code but the blanks has a glyph of its own.
TEST(WindowFont, EveryCodeHasItsOwnGlyphAndOnlyTheBlanksAreEmpty) {
  std::set<Glyph> seen;
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = kFont[static_cast<std::size_t>(code)];
    bool isBlank = code == 0 || code == 32 || code == 255;
    bool empty = std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
    EXPECT_EQ(empty, isBlank) << "code " << code;
    if (!isBlank) {
      EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    }
  }
}

// The PC's half blocks split the cell between scan lines 6 and 7, so that
// the upper and the lower one tile it.
TEST(WindowFont, TheHalfBlocksSplitAfterScanLineSix) {
  for (int row = 0; row < platform::common::kGlyphHeight; ++row) {
    bool lower = row >= 7;
    EXPECT_EQ(kFont[220][static_cast<std::size_t>(row)], lower ? 0xFF : 0x00)
        << "lower half, row " << row;
    EXPECT_EQ(kFont[223][static_cast<std::size_t>(row)], lower ? 0x00 : 0xFF)
        << "upper half, row " << row;
    EXPECT_EQ(kFont[221][static_cast<std::size_t>(row)], 0xF0) << "left half, row " << row;
    EXPECT_EQ(kFont[222][static_cast<std::size_t>(row)], 0x0F) << "right half, row " << row;
  }
}

}  // namespace
