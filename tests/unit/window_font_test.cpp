#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/common/font.h"

namespace {

using platform::common::Glyph;
using platform::common::kFont;

bool blank(const Glyph& g) {
  return std::all_of(g.begin(), g.end(), [](std::uint8_t row) { return row == 0; });
}

// Every code but the blanks has a glyph of its own: a font's stand-in (the
// single-line corner drawn for a double one) would repeat another's.
TEST(WindowFont, EveryCodeHasItsOwnGlyphAndOnlyTheBlanksAreEmpty) {
  std::set<Glyph> seen;
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = kFont[static_cast<std::size_t>(code)];
    bool isBlank = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(blank(glyph), isBlank) << "code " << code;
    if (!isBlank) {
      EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    }
  }
}

TEST(WindowFont, BlocksFillTheirPartOfTheCell) {
  for (int row = 0; row < platform::common::kGlyphHeight; ++row) {
    bool lower = row >= 8;
    EXPECT_EQ(kFont[219][static_cast<std::size_t>(row)], 0xFF) << "full block, row " << row;
    EXPECT_EQ(kFont[220][static_cast<std::size_t>(row)], lower ? 0xFF : 0x00)
        << "lower half, row " << row;
    EXPECT_EQ(kFont[223][static_cast<std::size_t>(row)], lower ? 0x00 : 0xFF)
        << "upper half, row " << row;
    EXPECT_EQ(kFont[221][static_cast<std::size_t>(row)], 0xF0) << "left half, row " << row;
    EXPECT_EQ(kFont[222][static_cast<std::size_t>(row)], 0x0F) << "right half, row " << row;
  }
}

// The letter A of the VGA font, row by row.
TEST(WindowFont, LettersAreTheVgaShapes) {
  Glyph a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
             0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(kFont['A'], a);
}

}  // namespace
