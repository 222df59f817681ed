#include "platform/terminal/ascii_glyphs.h"

#include <array>

namespace platform::terminal {

namespace {

// Codes 0x20-0x7E are ASCII themselves; the others by what they look like:
// accented letters as their letter, box lines as + - | =, shades and blocks
// by how much of the cell they fill.
constexpr std::array<char, 256> makeTable() {
  constexpr char kControls[33] =
      " oov***#o#mfdd*"     // 0x00-0x0E: blank, faces, suits, bullets, note
      "*><|!PS=|^v><L-^v";  // 0x0F-0x1F: sun, arrows, pilcrow, section
  constexpr char kUpper[130] =
      "^"                  // 0x7F house
      "CueaaaaceeeiiiAA"   // 0x80
      "EaAooouuyOUcLYPf"   // 0x90
      "aiounNao?--%%!<>"   // 0xA0
      ":%#|++++++|+++++"   // 0xB0 shades, box lines
      "++++-++++++++=++"   // 0xC0
      "+++++++++++#_[]\""  // 0xD0 box lines, blocks, half blocks
      "aBrpSsutOOOd8oen"   // 0xE0 Greek and mathematics
      "=+><()/~o..vn2# ";  // 0xF0, ending in the no-break space
  std::array<char, 256> t{};
  for (std::size_t c = 0; c < 0x20; ++c) t[c] = kControls[c];
  for (std::size_t c = 0x20; c < 0x7F; ++c) t[c] = static_cast<char>(c);
  for (std::size_t c = 0x7F; c < 0x100; ++c) t[c] = kUpper[c - 0x7F];
  return t;
}

constexpr std::array<char, 256> kTable = makeTable();

}  // namespace

char asciiStandIn(std::uint8_t code) { return kTable[code]; }

GlyphMode glyphModeFor(std::optional<int> columnsMoved, bool utf8Locale) {
  if (!columnsMoved) return utf8Locale ? GlyphMode::CodePage : GlyphMode::Ascii;
  return *columnsMoved == 1 ? GlyphMode::CodePage : GlyphMode::Ascii;
}

}  // namespace platform::terminal
