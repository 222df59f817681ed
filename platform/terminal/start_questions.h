// The questions the session asks the terminal at start (where its cursor
// is, whether it speaks the kitty keyboard protocol, its cursor's and text
// colours where asked, how wide a code page glyph is, its device
// attributes), and what its answers mean.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/key_decoder.h"

namespace platform::terminal {

class TerminalDevice;
class TerminalDisplay;
class TerminalKeyboard;

struct StartAnswers {
  std::vector<Position> positions;  // of the cursor: before the probe glyph, after it
  bool kitty = false;
  std::optional<std::string> cursorColour;      // as the terminal gave it, to be put back
  std::optional<std::string> foregroundColour;  // likewise
  bool last = false;                            // the device attributes: every answer is in
  // The kitty and colour answers come before the second position.
  bool complete() const { return last || positions.size() >= 2; }
  void add(const Reply& reply);
};

// The colours asked for at start, to be put back at the end.
struct ColourQuestions {
  bool cursor = false;
  bool foreground = false;  // the default text colour
};

// Asks the questions and waits briefly for the answers, which the keyboard
// collects. Keys typed meanwhile stay queued; answers that come too late are
// dropped by the decoder. colours: which colours are asked for too (see
// coloursToAsk).
void askAtStart(TerminalDevice& device, TerminalKeyboard& keyboard, Clock& clock,
                ColourQuestions colours);

// How many columns the probe glyph moved the cursor; none where the
// terminal did not say, or where the cursor stood too near the right edge
// for two columns to show (columns 0: the width is unknown).
std::optional<int> probeColumns(const StartAnswers& answers, int columns);

// Where the game's cursor starts: where the terminal's is, the game then
// drawing over what the terminal shows. Unanswered, the top left.
Position startAtTheCursor(const StartAnswers& answers, TerminalDisplay& display);

}  // namespace platform::terminal
