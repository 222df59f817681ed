// The screens of the game flow outside the sites. Each runs its steps from the
// first and names the screen that follows.
#pragma once

#include "game/game.h"

namespace game {

Screen welcomeScreen(Game& game);
Screen instructionsScreen(Game& game);
// Ends with the picture "die.b" and the program end.
Screen endScreen(Game& game);
Screen dialUpMenu(Game& game);
Screen saveScreen(Game& game);
Screen restoreScreen(Game& game);

}  // namespace game
