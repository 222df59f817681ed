// Start-up and the flow of screens, from the first step to the program end.
#pragma once

#include "game/game.h"

namespace console {
struct Console;
}

namespace app {

// Runs the whole game on the console; returns the exit status.
int runGame(console::Console& console);

// Start-up, up to the title frame: the random seed from the clock, the card
// generator flag, the save file, the intro.
void startUp(game::Game& game);

// Runs one screen or site and returns the screen that follows it.
game::Screen runScreen(game::Game& game, game::Screen screen);

}  // namespace app
