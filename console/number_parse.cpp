#include "console/number_parse.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace console {

namespace {

constexpr std::int64_t kLowest = -32768;
constexpr std::int64_t kHighest = 32767;
// Larger than any magnitude that can still read as a 16-bit integer.
constexpr std::int64_t kTooLarge = 1'000'000;
// Exponents beyond this decide nothing more: the value is 0 or far too large.
constexpr std::int64_t kExponentCap = 100'000;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isTypeMark(char c) { return c == '%' || c == '&' || c == '!' || c == '#'; }

IntegerEntry accepted(std::int64_t value) { return {static_cast<std::int16_t>(value), {}}; }
IntegerEntry refused(Refusal refusal) { return {std::nullopt, refusal}; }

int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// The digits after "&": "H" and hexadecimal digits, or an optional "O" and
// octal digits, taken as a 16-bit bit pattern. No blanks inside.
IntegerEntry parseBitPattern(std::string_view text) {
  std::size_t i = 0;
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  std::uint32_t value = 0;
  bool tooLarge = false;
  std::size_t digits = 0;
  for (; i < text.size() && digitValue(text[i]) < base; ++i, ++digits) {
    if (tooLarge) continue;
    value =
        value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digitValue(text[i]));
    tooLarge = value > 0xFFFF;
  }
  if (digits == 0) return refused(Refusal::RedoFromStart);
  if (i < text.size() && isTypeMark(text[i])) ++i;
  while (i < text.size() && isBlank(text[i])) ++i;
  if (i != text.size()) return refused(Refusal::RedoFromStart);
  if (tooLarge) return refused(Refusal::Overflow);
  return accepted(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

// The magnitude of digits x 10^exponent rounded to the nearest integer, a tie
// going to the even neighbour; kTooLarge for anything of seven digits or
// more. Works on the decimal digits themselves, so halves are exact.
std::int64_t roundedMagnitude(std::string_view digits, std::int64_t exponent) {
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  digits.remove_prefix(first);
  std::int64_t integerDigits = static_cast<std::int64_t>(digits.size()) + exponent;
  if (integerDigits > 6) return kTooLarge;
  if (integerDigits < 0) return 0;  // below 0.1
  std::int64_t whole = 0;
  for (std::int64_t k = 0; k < integerDigits; ++k) {
    std::size_t at = static_cast<std::size_t>(k);
    whole = whole * 10 + (at < digits.size() ? digits[at] - '0' : 0);
  }
  std::string_view dropped;
  if (integerDigits < static_cast<std::int64_t>(digits.size())) {
    dropped = digits.substr(static_cast<std::size_t>(integerDigits));
  }
  if (dropped.empty() || dropped.front() < '5') return whole;
  bool aboveHalf =
      dropped.front() > '5' || dropped.find_first_not_of('0', 1) != std::string_view::npos;
  if (aboveHalf || whole % 2 == 1) return whole + 1;
  return whole;
}

// The parts of the decimal number at the start of text: sign, digits, point
// and fraction digits, exponent (E or D), with blanks ignored between any of
// its characters.
struct DecimalScan {
  bool negative = false;
  std::string digits;         // the integer and fraction digits together
  std::int64_t exponent = 0;  // the power of ten of the last digit
  bool fraction = false;
  bool hasExponent = false;
  bool exponentWithoutDigits = false;  // an E or D that no digit follows
  std::size_t end = 0;                 // just past the number's last character
};

DecimalScan scanDecimal(std::string_view text) {
  DecimalScan scan;
  std::size_t i = 0;
  // The next character after blanks; '\0' at the end (which only the end
  // check of parseDecimal tells apart from a typed NUL).
  auto peek = [&]() -> char {
    while (i < text.size() && isBlank(text[i])) ++i;
    return i < text.size() ? text[i] : '\0';
  };
  auto take = [&] {
    scan.end = ++i;
    return text[i - 1];
  };

  if (char sign = peek(); sign == '+' || sign == '-') {
    scan.negative = take() == '-';
  }
  std::int64_t fractionDigits = 0;
  while (isDigit(peek())) scan.digits += take();
  scan.fraction = peek() == '.';
  if (scan.fraction) {
    take();
    while (isDigit(peek())) {
      scan.digits += take();
      ++fractionDigits;
    }
  }
  if (scan.digits.empty()) return scan;

  if (char e = peek(); e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    std::size_t beforeExponent = scan.end;
    take();
    bool negativeExponent = false;
    if (char sign = peek(); sign == '+' || sign == '-') negativeExponent = take() == '-';
    if (!isDigit(peek())) {
      scan.exponentWithoutDigits = true;
      scan.end = beforeExponent;
    }
    while (isDigit(peek())) {
      scan.exponent = std::min(scan.exponent * 10 + (take() - '0'), kExponentCap);
    }
    if (negativeExponent) scan.exponent = -scan.exponent;
    scan.hasExponent = !scan.exponentWithoutDigits;
  }
  scan.exponent -= fractionDigits;
  return scan;
}

// The scanned number rounded to an integer, which may lie outside the range.
std::int64_t valueOf(const DecimalScan& scan) {
  std::int64_t magnitude = roundedMagnitude(scan.digits, scan.exponent);
  return scan.negative ? -magnitude : magnitude;
}

bool inRange(std::int64_t value) { return value >= kLowest && value <= kHighest; }

// A decimal number, then an optional type mark directly after its last
// character, then blanks only.
IntegerEntry parseDecimal(std::string_view text) {
  DecimalScan scan = scanDecimal(text);
  if (scan.digits.empty() || scan.exponentWithoutDigits) return refused(Refusal::RedoFromStart);
  std::size_t i = scan.end;
  char mark = '\0';
  if (i < text.size() && isTypeMark(text[i])) mark = text[i++];
  while (i < text.size() && isBlank(text[i])) ++i;
  if (i != text.size()) return refused(Refusal::RedoFromStart);

  std::int64_t value = valueOf(scan);
  if ((mark == '%' || mark == '&') && (scan.fraction || scan.hasExponent)) {
    return refused(Refusal::TypeMismatch);
  }
  if (mark == '%' && !inRange(value)) return refused(Refusal::TypeMismatch);
  if (!inRange(value)) return refused(Refusal::Overflow);
  return accepted(value);
}

}  // namespace

IntegerEntry parseInteger(std::string_view entry) {
  std::size_t start = 0;
  while (start < entry.size() && isBlank(entry[start])) ++start;
  entry.remove_prefix(start);
  if (entry.empty()) return accepted(0);
  if (entry.front() == '&') return parseBitPattern(entry.substr(1));
  return parseDecimal(entry);
}

std::optional<std::int16_t> parseLeadingDecimal(std::string_view text) {
  DecimalScan scan = scanDecimal(text);
  if (scan.digits.empty()) return 0;
  std::int64_t value = valueOf(scan);
  if (!inRange(value)) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

}  // namespace console
