#include "platform/terminal/renderer_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "platform/common/pc_palette.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/kitty_keys.h"
#include "platform/terminal/terminfo_keys.h"

namespace platform::terminal {

// The locale's character set, as the environment names it.
bool utf8Locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string text(value);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
  }
  return false;
}

namespace {

std::string_view termName() {
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

// The Linux console prints DECSCUSR instead of obeying it, and OSC strings too.
bool linuxConsole() { return termName().starts_with("linux"); }

bool termStartsWithOneOf(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (termName().starts_with(name)) return true;
  return false;
}

// The title is set only where the terminal is known to take it and to keep
// a stack of titles (XTWINOPS 22 and 23), so that its own comes back at the
// end: xterm and those that say they are xterm (GNOME Terminal, Konsole,
// kitty), mlterm, alacritty, foot and tmux. Elsewhere (st, urxvt, the Linux
// console, a terminal with no entry) the title is left alone: a stale
// "Vornakester" would outlast the game. zutty says it is xterm but keeps no
// stack of titles; it names itself in the environment of its shell.
bool terminalTakesTitle(const std::optional<TerminfoEntry>& terminfo) {
  if (!terminfo || linuxConsole()) return false;
  if (termStartsWithOneOf({"xterm"}) && std::getenv("ZUTTY_VERSION")) return false;
  return termStartsWithOneOf({"xterm", "mlterm", "alacritty", "foot", "tmux"});
}

// The terminal puts its own cursor colour back by itself (OSC 112): where
// its entry says it can (Cs: xterm, alacritty, tmux), and in those that say
// they are xterm. OSC 112 gives back the configured colour, not one set
// while the shell ran, and st ignores it although newer entries of st give
// it Cs (ncurses 6.5): the colour the terminal tells when asked at start is
// what goes back where it tells one.
bool terminalResetsCursorColour(const std::optional<TerminfoEntry>& terminfo) {
  if (termName() == "st" || termStartsWithOneOf({"st-"})) return false;
  return terminfo->strings.contains("Cs") || termStartsWithOneOf({"xterm"});
}

// mlterm (3.9) draws the underline cursor in the terminal's default text
// colour, whatever OSC 12 says, and its default theme's is black: on the
// game's black cells that cursor would not show. There the default text
// colour is the cursor's grey while the game runs; the game's own cells
// name their colours.
bool drawsTheUnderlineInTheTextColour() { return termStartsWithOneOf({"mlterm"}); }

// OSC 12's colour: the PC's light grey.
std::string cursorColour() {
  Rgb grey = kPcPalette[7];
  char text[32];
  std::snprintf(text, sizeof text, "rgb:%02x/%02x/%02x", grey.r, grey.g, grey.b);
  return text;
}

}  // namespace

ColourQuestions coloursToAsk(const std::optional<TerminfoEntry>& terminfo) {
  bool asks = terminfo && !linuxConsole();
  return {asks, asks && drawsTheUnderlineInTheTextColour()};
}

RendererOptions rendererOptions(const std::optional<TerminfoEntry>& terminfo,
                                std::optional<common::ColourMode> colours,
                                const StartAnswers& answers, int columns) {
  RendererOptions options;
  options.cursorShapes = !linuxConsole();
  const char* colorterm = std::getenv("COLORTERM");
  options.exactColours = chooseColourMode(colours, colorterm ? colorterm : "",
                                          terminfo ? terminfo->flags : std::set<std::string>{}) ==
                         common::ColourMode::Exact;
  options.asciiGlyphs =
      glyphModeFor(probeColumns(answers, columns), utf8Locale()) == GlyphMode::Ascii;
  // On in this order, off in the reverse one.
  KeypadMode keypad = keypadMode(terminfo);
  options.modesOn = keypad.on;
  options.modesOff = keypad.off;
  auto add = [&](std::string_view on, std::string_view off) {
    options.modesOn += on;
    options.modesOff.insert(0, off);
  };
  if (answers.kitty) add(kKittyPush, kKittyPop);
  // The title is pushed on the terminal's stack of titles, and popped at the end.
  if (terminalTakesTitle(terminfo)) add("\x1b[22;0t\x1b]2;Vornakester\x1b\\", "\x1b[23;0t");
  // In both colour modes: many terminals draw the cursor in the cell's
  // colours, and the game's grey on black would hide it.
  std::string setCursorColour = "\x1b]12;" + cursorColour() + "\x1b\\";
  if (answers.cursorColour) {
    add(setCursorColour, "\x1b]12;" + *answers.cursorColour + "\x1b\\");
  } else if (coloursToAsk(terminfo).cursor && terminalResetsCursorColour(terminfo)) {
    add(setCursorColour, "\x1b]112\x1b\\");
  }
  // Put back only as the terminal told it: it has no reset that keeps a
  // colour set in the shell.
  if (answers.foregroundColour && drawsTheUnderlineInTheTextColour()) {
    add("\x1b]10;" + cursorColour() + "\x1b\\", "\x1b]10;" + *answers.foregroundColour + "\x1b\\");
  }
  return options;
}

}  // namespace platform::terminal
