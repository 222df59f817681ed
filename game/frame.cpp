#include "game/frame.h"

#include <cstdint>

#include "console/line_input.h"

namespace game {

namespace {

constexpr int kFrameColour = 9;
constexpr int kTextColour = 7;

}  // namespace

// Drawn once, from the start-up region (rows 1 to 24). Nothing places the
// labels: the item rule breaks the fourth 26-column label onto row 4 and the
// upper rule onto row 5.
void drawTitleFrame(console::TextScreen& screen) {
  using console::TextScreen;
  screen.clearRegionAndBottomRow();
  screen.setForeground(kFrameColour);
  screen.printText("VORNAKESTER!", true);
  screen.printText("", true);
  screen.printText("Location:                 ", false);
  screen.printText("                          ", false);
  screen.printText("Computer:                 ", false);
  screen.printText("Money:                    ", false);
  screen.printText("Scrambler:                ", false);
  screen.printText("Modem:                    ", false);
  screen.printText(TextScreen::repeatChar(80, "\xDF"), true);
  screen.moveCursor(23, 1);
  screen.printText(TextScreen::repeatChar(80, "\xDC"), false);
  screen.setForeground(kTextColour);
}

// All fields are blanked before any is printed, so a shorter value leaves no
// trace of a longer one. The region spans the whole screen meanwhile, so the
// cursor may visit rows 3, 4 and 24; the line ends move it down and never
// scroll, and row 25 is reached but never written.
void repaintStatusPanel(Game& game) {
  using console::TextScreen;
  TextScreen& screen = game.screen;
  const GameState& state = game.state;
  auto blank = [&screen](int row, int column, int width) {
    screen.moveCursor(row, column);
    screen.printText(TextScreen::repeatChar(width, " "), true);
  };
  auto show = [&screen](int row, int column, const std::string& value) {
    screen.moveCursor(row, column);
    screen.printText(value, true);
  };

  screen.setPrintRegionWholeScreen();
  blank(3, 11, 42);
  blank(3, 63, 18);
  blank(4, 8, 19);
  blank(4, 38, 15);
  blank(4, 60, 21);
  blank(24, 1, 80);
  show(3, 11, state.location);
  show(3, 63, state.computer);
  screen.moveCursor(4, 8);
  screen.printInteger(state.money, true);
  show(4, 38, state.scrambler);
  show(4, 60, state.modem);
  show(24, 1, state.statusPrompt);
  screen.setPrintRegion(6, 22);
}

void enterScreen(Game& game, std::string_view location, std::string_view statusPrompt) {
  game.state.location = location;
  game.state.statusPrompt = statusPrompt;
  repaintStatusPanel(game);
  game.screen.clearRegion();
}

void printLine(Game& game, std::string_view text) { game.screen.printText(text, true); }

int readChoice(Game& game, int row, std::string_view prompt, int last) {
  std::int16_t choice = 0;
  while (choice < 1 || choice > last) {
    game.screen.moveCursor(row, 1);
    choice = game.input.readInteger(prompt);
  }
  return choice;
}

}  // namespace game
