/*
 * Runs tables of texts through console::parseInteger and console::parseLeadingDecimal and compares
 * the value or the refusal that comes back. parseInteger must take the entry as a whole: it yields
 * either a 16-bit value or one Refusal. parseLeadingDecimal reads as far as a number goes and
 * yields no value only when that number is out of range. A sweep over the 16-bit range checks
 * decimal and hexadecimal forms against the same parser. The tests share no state, so a new case
 * is one more table row.
 */
#include "console/number_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using console::parseInteger;
using console::Refusal;
using namespace std::string_view_literals;

// The entry is a C string, so its length ends at the first NUL; entries holding a NUL byte belong
// in the Refused table.
struct Accepted {
  const char* entry;
  int value;
};

// Range is judged after rounding: -32768.5 is a tie that goes to the even -32768 and fits, while
// 32767.5 goes to 32768 and is refused in the next table. Bit patterns are read as 16-bit two's
// complement, so &HFFFF is 65535 - 65536 = -1. A bare & means octal: &777 is 7*64 + 7*8 + 7 = 511.
TEST(ParseInteger, ReadsTheseEntries) {
  const Accepted cases[] = {
      {"", 0},
      {"   ", 0},
      {"\t \t", 0},
      {"42", 42},
      {"  42  ", 42},
      {"\t42\t", 42},
      {"4 2", 42},
      {"+5", 5},
      {"- 7", -7},
      {"0042", 42},
      {"32767", 32767},
      {"-32768", -32768},
      {"-0", 0},
      // Fractions and exponents round to the nearest integer, ties to even.
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"-3.5", -4},
      {"0.5", 0},
      {"1.5", 2},
      {"2.4", 2},
      {"2.6", 3},
      {".5", 0},
      {".51", 1},
      {"5.", 5},
      {"1 . 5", 2},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D3", 1000},
      {"1d+3", 1000},
      {"1 E 3", 1000},
      {"25E-1", 2},
      {"35E-1", 4},
      {"1E-1", 0},
      {"0.000000000000000000000000001E27", 1},
      {"3.2767E4", 32767},
      {"0E999999999999", 0},
      {"7E-999999999999", 0},
      {"00000000000000000000000000000000000000000000000000012", 12},
      // Exact halves: a binary floating-point reading would round these wrongly.
      {"2.50000000000000000001", 3},
      {"3.49999999999999999999", 3},
      {"-2.50000000000000000001", -3},
      {"32766.5", 32766},
      {"-32768.5", -32768},
      {"-32767.5", -32768},
      {"32767.4999999999999999", 32767},
      // Bit patterns.
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&h7fff", 32767},
      {"&HaBc", 0xABC},
      {"&H0000000000001", 1},
      {"&O177777", -1},
      {"&o17", 15},
      {"&777", 511},
      {"  &H10  ", 16},
      // Type marks.
      {"12%", 12},
      {"12&", 12},
      {"12!", 12},
      {"12#", 12},
      {"12% ", 12},
      {"-32768%", -32768},
      {"1.5!", 2},
      {"2.5#", 2},
      {"1E3!", 1000},
      {"&HFFFF%", -1},
      {"&H10&", 16},
  };
  for (const auto& c : cases) {
    auto result = parseInteger(c.entry);
    // ASSERT, because the next line dereferences the value; a refused entry ends the test here and
    // the later rows are not tried.
    ASSERT_TRUE(result.value.has_value()) << '"' << c.entry << '"';
    EXPECT_EQ(*result.value, c.value) << '"' << c.entry << '"';
  }
}

// A string_view carries its own length, so with the sv suffix "4\0" is two characters long and the
// NUL reaches the parser.
struct Refused {
  std::string_view entry;
  Refusal refusal;
};

// The rows also fix which refusal wins. Bad form comes first: &H10000x is RedoFromStart although
// its digits overflow. A type mark comes next: 40000% is TypeMismatch, whereas 40000& is a plain
// Overflow.
TEST(ParseInteger, RefusesTheseEntries) {
  const Refused cases[] = {
      {"32768", Refusal::Overflow},
      {"-32769", Refusal::Overflow},
      {"1E6", Refusal::Overflow},
      {"1E999999999999", Refusal::Overflow},
      {"99999999999999999999", Refusal::Overflow},
      {"32767.5", Refusal::Overflow},  // the tie goes to the even 32768
      {"-32768.6", Refusal::Overflow},
      {"&H10000", Refusal::Overflow},
      {"&O200000", Refusal::Overflow},
      {"&HFFFFFFFFFFFFFFFFFFFF", Refusal::Overflow},
      {"40000&", Refusal::Overflow},
      {"40000!", Refusal::Overflow},
      {"40000#", Refusal::Overflow},
      {"40000%", Refusal::TypeMismatch},
      {"1.5%", Refusal::TypeMismatch},
      {"5.%", Refusal::TypeMismatch},
      {"1E2%", Refusal::TypeMismatch},
      {"1.5&", Refusal::TypeMismatch},
      {"1E2&", Refusal::TypeMismatch},
      {"abc", Refusal::RedoFromStart},
      {"12abc", Refusal::RedoFromStart},
      {"1,2", Refusal::RedoFromStart},
      {"1 2 3x", Refusal::RedoFromStart},
      {"+", Refusal::RedoFromStart},
      {"-", Refusal::RedoFromStart},
      {".", Refusal::RedoFromStart},
      {"+.", Refusal::RedoFromStart},
      {"1E", Refusal::RedoFromStart},
      {"1E+", Refusal::RedoFromStart},
      {"1.2.3", Refusal::RedoFromStart},
      {"--1", Refusal::RedoFromStart},
      {"%", Refusal::RedoFromStart},
      {"12 %", Refusal::RedoFromStart},  // a type mark follows the digits directly
      {"12%%", Refusal::RedoFromStart},
      {"12%3", Refusal::RedoFromStart},
      {"1.5%x", Refusal::RedoFromStart},  // not a number at all, so no type check
      {"&", Refusal::RedoFromStart},
      {"&H", Refusal::RedoFromStart},
      {"& H1", Refusal::RedoFromStart},
      {"&H 1", Refusal::RedoFromStart},
      {"&HG", Refusal::RedoFromStart},
      {"&H1G", Refusal::RedoFromStart},
      {"&8", Refusal::RedoFromStart},
      {"&O8", Refusal::RedoFromStart},
      {"-&H1", Refusal::RedoFromStart},
      {"&H10000x", Refusal::RedoFromStart},
      {"4\0"
       "2"sv,
       Refusal::RedoFromStart},  // a NUL byte is not the end of the entry
      {"4\0"sv, Refusal::RedoFromStart},
  };
  for (const auto& c : cases) {
    auto result = parseInteger(c.entry);
    EXPECT_FALSE(result.value.has_value()) << '"' << c.entry << '"';
    EXPECT_EQ(result.refusal, c.refusal) << '"' << c.entry << '"';
  }
}

// Every integer the game can hold reads back from its decimal and its
// hexadecimal form.
TEST(ParseInteger, ReadsBackEveryValueItsFormsWrite) {
  // The counter is an int because the loop ends on 32768, which a 16-bit counter could not reach.
  for (int v = -32768; v <= 32767; ++v) {
    auto decimal = parseInteger(std::to_string(v));
    ASSERT_TRUE(decimal.value.has_value()) << v;
    ASSERT_EQ(*decimal.value, v);
    char hex[16];
    // The mask keeps the low 16 bits, so -1 is written as &HFFFF. Without it a negative value
    // would print eight digits, a pattern too large to be accepted.
    std::snprintf(hex, sizeof hex, "&H%X", static_cast<unsigned>(v & 0xFFFF));
    auto pattern = parseInteger(hex);
    ASSERT_TRUE(pattern.value.has_value()) << hex;
    ASSERT_EQ(*pattern.value, v) << hex;
  }
}

// A number at the start of a text, as a save file's number field is read:
// rounded as an entry, the rest ignored, no number at all reading 0.
TEST(ParseLeadingDecimal, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    std::optional<int> value;  // none: outside the range
  };
  const Case cases[] = {
      {"250", 250},
      {"-5", -5},
      {"+7", 7},
      {"2.7", 3},
      {"2.5", 2},
      {"-3.5", -4},
      {"25E-1", 2},
      {"1d2", 100},
      {"12abc", 12},
      {"5%", 5},
      {"1E", 1},
      {"1E+x", 1},
      {"", 0},
      {"-", 0},
      {".", 0},
      {"&H10", 0},
      {"32767.4", 32767},
      {"-32768", -32768},
      {"32767.5", std::nullopt},
      {"1E5", std::nullopt},
      {"-99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::int16_t> value = console::parseLeadingDecimal(c.text);
    // Widened to optional<int> to match the table's type; two empty optionals compare equal, which
    // is how the out-of-range rows pass.
    EXPECT_EQ(value ? std::optional<int>(*value) : std::nullopt, c.value) << c.text;
  }
}

}  // namespace
