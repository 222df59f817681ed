// Whether the terminal is to get the PC's own colours (24-bit) or the
// 16 ANSI colours of its own palette. Pure: decided from the environment's
// strings and the terminfo entry's flags, as read by the caller.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/common/front_end.h"

namespace platform::terminal {

// The choice given, else exact where COLORTERM says the terminal has 24-bit
// colour ("truecolor", "24bit") or its terminfo entry has the RGB or Tc flag.
// NO_COLOR plays no part: the game is colour by nature.
common::ColourMode chooseColourMode(std::optional<common::ColourMode> chosen,
                                    std::string_view colorterm,
                                    const std::set<std::string>& terminfoFlags);

}  // namespace platform::terminal
