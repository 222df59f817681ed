/*
 * Converts between code page 437, Unicode and UTF-8. Both lookup tables are built at compile time:
 * the forward one is indexed by code, and the reverse one is derived from it and sorted for binary
 * search. The UTF-8 functions use neither table and keep no state, so a caller joins the two
 * halves itself.
 */
#include "platform/common/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::common {

namespace {

// Codes 0x20-0x7E are ASCII and filled in below.
constexpr std::array<char32_t, 256> makeTable() {
  std::array<char32_t, 256> t{// 0x00
                              U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙',
                              U'♂', U'♀', U'♪', U'♫', U'☼',
                              // 0x10
                              U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→',
                              U'←', U'∟', U'↔', U'▲', U'▼'};
  for (int c = 0x20; c < 0x7F; ++c) t[static_cast<std::size_t>(c)] = static_cast<char32_t>(c);
  // One glyph for 0x7F and 128 for 0x80-0xFF make 129; the array needs one more for the
  // terminator, which the copy below leaves out.
  constexpr char32_t kUpper[130] =  // 0x7F-0xFF and the terminator
      U"⌂"
      U"ÇüéâäàåçêëèïîìÄÅ"
      U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
      U"áíóúñÑªº¿⌐¬½¼¡«»"
      U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
      U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
      U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
      U"αßΓπΣσµτΦΘΩδ∞φε∩"
      U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
  for (std::size_t i = 0; i < 129; ++i) t[0x7F + i] = kUpper[i];
  return t;
}

constexpr std::array<char32_t, 256> kToUnicode = makeTable();

// (character, code) pairs sorted by character, for the printable codes.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 224> makeReverse() {
  std::array<std::pair<char32_t, std::uint8_t>, 224> r{};
  // Starting at 32 leaves out code 0, whose blank would be a second entry for the space character.
  for (std::size_t code = 32; code < 256; ++code)
    r[code - 32] = {kToUnicode[code], static_cast<std::uint8_t>(code)};
  std::sort(r.begin(), r.end());
  return r;
}

constexpr auto kFromUnicode = makeReverse();

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) { return kToUnicode[code]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t character) {
  // Finds the first entry not below the character, which may be a different one, hence the check
  // after it. U'é' gives 0x82.
  auto it = std::lower_bound(kFromUnicode.begin(), kFromUnicode.end(), character,
                             [](const auto& entry, char32_t c) { return entry.first < c; });
  if (it == kFromUnicode.end() || it->first != character) return std::nullopt;
  return it->second;
}

// U'░' (0x2591) takes three bytes: E2 96 91.
void appendUtf8(std::string& out, char32_t c) {
  auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

Utf8Character decodeUtf8(std::string_view text) {
  auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {Utf8Character::Valid, 1, lead};
  // Continuation bytes and the leads C0 and C1, which could start only overlong forms, get 0.
  // Leads above F4 come out as 3 and are refused on the next line.
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4) return {Utf8Character::Invalid, 1};
  // Keeps the lead's payload bits: 5, 4 or 3 for lengths 2, 3 and 4.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {Utf8Character::Incomplete, 0};
    auto next = static_cast<unsigned char>(text[i]);
    // The offending byte is not counted, so in E2 41 one byte is dropped and the "A" is read next.
    if ((next & 0xC0) != 0x80) return {Utf8Character::Invalid, i};
    value = value << 6 | (next & 0x3F);
  }
  // Least value for each length; E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return {Utf8Character::Invalid, length};
  return {Utf8Character::Valid, length, value};
}

}  // namespace platform::common
