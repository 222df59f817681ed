// Plain ASCII stand-ins for the code page 437 glyphs, for terminals that
// cannot show them one column wide (an 8-bit locale, or ambiguous-width
// characters drawn double wide), so the game stays readable and aligned.
// Pure: the table, and the choice made from the start-up probe's answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::terminal {

// A printable ASCII character (32-126) for every code.
char asciiStandIn(std::uint8_t code);

enum class GlyphMode { CodePage, Ascii };

// The glyph the start-up probe writes: ± is of ambiguous width, and none of
// its UTF-8 bytes (C2 B1) is a C1 control, so an 8-bit terminal shows both.
inline constexpr std::uint8_t kProbeGlyph = 241;

// How many columns the cursor moved while the probe glyph was written (none
// when the terminal did not say), and whether the locale's character set is
// UTF-8: one column is right; two are a double-wide or 8-bit terminal, as is
// any other count; with no answer the locale decides.
GlyphMode glyphModeFor(std::optional<int> columnsMoved, bool utf8Locale);

// The line printed at exit after a game drawn with the stand-ins.
inline constexpr std::string_view kAsciiGlyphsAdvice =
    "vornakester: the screen was drawn with plain ASCII stand-ins; for the full picture, play in "
    "a UTF-8 terminal that draws ambiguous-width characters single width.";

}  // namespace platform::terminal
