// Code page 437, the PC's character set: glyphs for all 256 codes, UTF-8
// out and in, and the way back from a typed Unicode character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::common {

// The Unicode character shown for a code (0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t code);

// The printable code (32 or above) whose glyph is this character, if any.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

void appendUtf8(std::string& out, char32_t character);

// The UTF-8 character at the front of some text. Overlong forms, surrogates,
// values past Unicode's end and stray bytes are no character: length then
// counts the bytes to drop, up to the first that could start the next one.
struct Utf8Character {
  enum Status { Valid, Invalid, Incomplete } status = Invalid;
  std::size_t length = 0;  // bytes taken; 0 when incomplete
  char32_t value = 0;      // when valid
};

// Text must not be empty. Incomplete: text ends inside a character that the
// bytes to come may still finish.
Utf8Character decodeUtf8(std::string_view text);

}  // namespace platform::common
