// The 8x16 glyphs of the 256 code page 437 codes, compiled in from a table
// that tools/make_font.cpp generates at build time.
#pragma once

#include <array>
#include <cstdint>

namespace platform::common {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// One byte a row from the top; bit 7 is the leftmost pixel.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

extern const std::array<Glyph, 256> kFont;

}  // namespace platform::common
