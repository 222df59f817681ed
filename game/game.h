// What every screen and site works on: the console services and the state.
#pragma once

#include "console/console.h"
#include "game/game_state.h"

namespace game {

struct Game {
  console::Console& console;
  GameState state;

  console::TextScreen& screen() { return console.screen; }
};

}  // namespace game
