// The screens of the game flow outside the sites. Each runs its steps from the
// first and names the screen that follows.
#pragma once

#include <span>
#include <string_view>

#include "game/game.h"

namespace game {

// A site the dial-up menu can dial: its name on the menu and its visit.
struct Site {
  std::string_view menuName;
  Screen (*visit)(Game& game);
};

Screen welcomeScreen(Game& game);
Screen instructionsScreen(Game& game);
// Ends with the picture "die.b" and the program end.
Screen endScreen(Game& game);
// Offers the sites in order, then saving and leaving; dialling the n-th site
// returns siteOnLine(n).
Screen dialUpMenu(Game& game, std::span<const Site> sites);
Screen saveScreen(Game& game);
Screen restoreScreen(Game& game);

}  // namespace game
