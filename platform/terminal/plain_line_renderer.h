// The terminal's plain-line display (--screen-reader, and a terminal that
// cannot place its cursor): the game's lines as bytes that a screen reader,
// a braille display or a dumb terminal follows. Text in UTF-8 (or ASCII
// stand-ins), CR LF line ends, and for an entry edited before its end a
// carriage return, the line again and erase to the end of the line (on a
// dumb terminal, blanks over what is left and the line once more): no other
// control sequence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/plain_lines.h"

namespace platform::terminal {

// What the terminal takes.
struct PlainTerminal {
  bool asciiGlyphs = false;  // no UTF-8: ASCII stand-ins for the glyphs
  bool dumb = false;         // no control sequence at all (TERM dumb or unset)
};

std::string plainLineBytes(const std::vector<common::PlainLine>& lines,
                           const PlainTerminal& terminal);

// The first line for a terminal that cannot place the cursor (TERM unset,
// empty or dumb), which then gets plain lines by itself; none for others.
std::optional<std::string> plainTerminalNotice(const char* term);

}  // namespace platform::terminal
