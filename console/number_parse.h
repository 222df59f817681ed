// Turning a typed entry into a signed 16-bit integer, with the refusals the
// prompt shows for entries that do not read as one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

enum class Refusal : std::uint8_t {
  RedoFromStart,  // not a number at all: "Redo from start" alone
  Overflow,       // outside -32768 to 32767
  TypeMismatch,   // a type mark that does not suit the number
};

struct IntegerEntry {
  std::optional<std::int16_t> value;  // none: refused
  Refusal refusal = Refusal::RedoFromStart;
};

// Reads decimal numbers (blanks anywhere inside, fraction and exponent rounded
// half to even), &H hexadecimal and &O / & octal bit patterns, and an optional
// type mark % & ! # directly after the number. Blanks alone read as 0.
IntegerEntry parseInteger(std::string_view entry);

// The decimal number at the start of text, read and rounded as an entry's
// is; whatever follows it is ignored, and text that does not start with a
// number reads as 0. None when the value lies outside -32768 to 32767.
std::optional<std::int16_t> parseLeadingDecimal(std::string_view text);

}  // namespace console
