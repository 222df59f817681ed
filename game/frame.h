// The fixed screen frame: the title frame drawn once, the status panel that
// every screen repaints, and the screen entry every screen begins with.
#pragma once

#include <string_view>

#include "game/game.h"

namespace game {

void drawTitleFrame(console::TextScreen& screen);

// Repaints the five values and the status prompt, then leaves the print
// region at rows 6 to 22 with the cursor at row 6, column 1.
void repaintStatusPanel(Game& game);

// Sets location and status prompt, repaints the panel, clears the region.
void enterScreen(Game& game, std::string_view location, std::string_view statusPrompt);

// Prints a text followed by a line end; an empty text is an empty line.
void printLine(Game& game, std::string_view text = {});

// The status prompt of every menu.
inline constexpr std::string_view kMenuPrompt = "Choose a number and press <ENTER>";

// A menu's choice loop: places the prompt at the row, column 1, and asks
// again there, with no message, until the answer lies in 1 to last.
int readChoice(Game& game, int row, std::string_view prompt, int last);

}  // namespace game
