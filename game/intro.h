// The intro: the sliding title and credit line, the tune, the picture.
#pragma once

#include "game/game.h"

namespace game {

void runIntro(Game& game);

}  // namespace game
