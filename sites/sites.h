// The five places the dial-up menu can call. Each visit runs its steps and
// names the screen that follows.
#pragma once

#include "game/game.h"

namespace sites {

game::Screen grammarSchool(game::Game& game);
game::Screen undergroundBbs(game::Game& game);
game::Screen bank(game::Game& game);
game::Screen fbiHeadquarters(game::Game& game);
game::Screen computerStore(game::Game& game);

}  // namespace sites
