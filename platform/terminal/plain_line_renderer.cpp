/*
 * Turns the game's lines into one string of terminal bytes, and words the notice for a terminal
 * that cannot place the cursor. Nothing is kept between calls, so the bytes must go out in the
 * order of the lines: a rewrite counts on the cursor still being in the entry's row.
 */
#include "platform/terminal/plain_line_renderer.h"

#include "platform/terminal/ascii_glyphs.h"
#include "platform/common/cp437.h"

namespace platform::terminal {

namespace {

void appendText(std::string& out, std::string_view text, bool asciiGlyphs) {
  for (char c : text) {
    // Where char is signed, byte 0xC4 would reach the lookups as -60 instead of 196.
    auto ch = static_cast<std::uint8_t>(c);
    if (asciiGlyphs) {
      out += asciiStandIn(ch);
    } else {
      common::appendUtf8(out, common::cp437ToUnicode(ch));
    }
  }
}

}  // namespace

std::string plainLineBytes(const std::vector<common::PlainLine>& lines,
                           const PlainTerminal& terminal) {
  using Kind = common::PlainLine::Kind;
  const bool asciiGlyphs = terminal.asciiGlyphs;
  std::string out;
  for (const common::PlainLine& line : lines) {
    switch (line.kind) {
      case Kind::Line:
        appendText(out, line.text, asciiGlyphs);
        out += "\r\n";
        break;
      // No line end here: the row stays open for later appends or a rewrite, until EntryEnd.
      case Kind::Entry:
      case Kind::EntryAppend:
        appendText(out, line.text, asciiGlyphs);
        break;
      case Kind::EntryRewrite:
        out += '\r';
        appendText(out, line.text, asciiGlyphs);
        if (!terminal.dumb) {
          out += "\x1b[K";
        } else if (line.shorterBy > 0) {
          // A dumb terminal only returns to the line's start: blank what is
          // left, then write the line again to leave the cursor at its end.
          out.append(static_cast<std::size_t>(line.shorterBy), ' ');
          // "abcde" cut to "abc" has shorterBy 2: the blanks leave the cursor at column 5, this
          // pass at 3.
          out += '\r';
          appendText(out, line.text, asciiGlyphs);
        }
        break;
      case Kind::EntryEnd:
        out += "\r\n";
        break;
    }
  }
  return out;
}

std::optional<std::string> plainTerminalNotice(const char* term) {
  // A string_view cannot be built from null, so an unset TERM becomes empty.
  std::string_view name = term ? term : "";
  if (!name.empty() && name != "dumb") return std::nullopt;
  return std::string("vornakester: this terminal (") + (name.empty() ? "no TERM" : "TERM=dumb") +
         ") cannot place the cursor, so the game is written as plain lines, as with "
         "--screen-reader.";
}

}  // namespace platform::terminal
