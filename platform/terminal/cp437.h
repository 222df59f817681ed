// Code page 437, the PC's character set: glyphs for all 256 codes, UTF-8
// output, and the way back from a typed Unicode character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::terminal {

// The Unicode character shown for a code (0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t code);

// The printable code (32 or above) whose glyph is this character, if any.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

void appendUtf8(std::string& out, char32_t character);

}  // namespace platform::terminal
