#include "platform/terminal/start_questions.h"

#include <algorithm>
#include <string>

#include "platform/common/cp437.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/kitty_keys.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keyboard.h"

namespace platform::terminal {

namespace {

// All the questions in one write: where the cursor is; whether the terminal
// speaks the kitty keyboard protocol; where asked, the text colour and the
// cursor's (the cursor's last, as its answer ends the decoder's wait for
// OSC strings; each query ended by BEL, as a terminal that takes ESC \ may
// answer with the 8-bit ST, which is no UTF-8); where the cursor goes when
// a code page glyph is written (at the cursor, where the game draws first,
// and then erased, the cursor back where it was); and last its device
// attributes.
// Every terminal answers the last question, and answers in order, so that
// answer ends the wait at once where the others went unanswered; a terminal
// that answers nothing holds the start for kAnswerTime at most.
std::string startQuestions(ColourQuestions colours) {
  std::string questions = "\x1b[6n";
  questions += kKittyQuery;
  if (colours.foreground) questions += "\x1b]10;?\a";
  if (colours.cursor) questions += "\x1b]12;?\a";
  questions += "\0337";  // DECSC: the cursor saved
  common::appendUtf8(questions, common::cp437ToUnicode(kProbeGlyph));
  questions += "\x1b[6n\0338\x1b[2X";  // DECRC: back, and the glyph erased
  questions += "\x1b[c";
  return questions;
}
constexpr Nanos kAnswerTime = 100'000'000;

}  // namespace

void StartAnswers::add(const Reply& reply) {
  switch (reply.kind) {
    case Reply::Kind::CursorPosition:
      positions.push_back(reply.position);
      break;
    case Reply::Kind::KittyKeyboard:
      kitty = true;
      break;
    case Reply::Kind::DeviceAttributes:
      last = true;
      break;
    case Reply::Kind::CursorColour:
      cursorColour = reply.colour;
      break;
    case Reply::Kind::ForegroundColour:
      foregroundColour = reply.colour;
      break;
  }
}

void askAtStart(TerminalDevice& device, TerminalKeyboard& keyboard, Clock& clock,
                ColourQuestions colours) {
  keyboard.expectCursorPosition();
  keyboard.expectCursorPosition();
  if (colours.cursor || colours.foreground) keyboard.expectCursorColour();
  device.write(startQuestions(colours));
  Nanos until = clock.now() + kAnswerTime;
  while (!keyboard.answers().complete() && clock.now() < until) keyboard.pump(until);
}

std::optional<int> probeColumns(const StartAnswers& answers, int columns) {
  if (answers.positions.size() < 2) return std::nullopt;
  Position before = answers.positions[0];
  Position after = answers.positions[1];
  if (after.row != before.row || (columns > 0 && before.column + 2 > columns)) return std::nullopt;
  return after.column - before.column;
}

// The game draws over what the terminal shows until its first clear.
// Unanswered, the game takes the whole terminal at its first frame, as it
// cannot place itself over what is there.
Position startAtTheCursor(const StartAnswers& answers, TerminalDisplay& display) {
  if (answers.positions.empty()) return {};
  Position at = answers.positions.front();
  // On the grid's last row or below it (a taller terminal), the game's
  // first line end would fall off the grid or onto what is there: the
  // terminal scrolls up as a line feed at its bottom would, until the
  // cursor's line is row 24, and the game starts there. For the game this
  // is its print region (rows 1-24) scrolled up by one; on the terminal it
  // also keeps the line the cursor stands on, and pushes the lines it
  // loses at the top into the scrollback, as the shell's own output would.
  if (at.row >= kRows) {
    display.write("\x1b[999B" + std::string(static_cast<std::size_t>(at.row - (kRows - 1)), '\n') +
                  "\x1b[" + std::to_string(kRows - 1) + ';' + std::to_string(at.column) + 'H');
    at.row = kRows - 1;
  }
  display.drawOver();
  return {at.row, std::min(at.column, kColumns + 1)};
}

}  // namespace platform::terminal
