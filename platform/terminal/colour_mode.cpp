/*
 * Tries the caller's choice, then COLORTERM, then the terminfo flags, and stops at the first that
 * settles the mode.
 */
#include "platform/terminal/colour_mode.h"

#include <algorithm>
#include <cctype>

namespace platform::terminal {

namespace {

// Four-iterator equal also compares lengths, so "true" does not match "truecolor"; without the
// casts a negative char would be undefined in tolower.
bool sameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

common::ColourMode chooseColourMode(std::optional<common::ColourMode> chosen,
                                    std::string_view colorterm,
                                    const std::set<std::string>& terminfoFlags) {
  if (chosen) return *chosen;
  if (sameLetters(colorterm, "truecolor") || sameLetters(colorterm, "24bit"))
    return common::ColourMode::Exact;
  // Unlike COLORTERM's value, flag names must match in case.
  if (terminfoFlags.contains("RGB") || terminfoFlags.contains("Tc"))
    return common::ColourMode::Exact;
  return common::ColourMode::Ansi16;
}

}  // namespace platform::terminal
