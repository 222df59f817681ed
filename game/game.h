// What every screen and site works on: the console services it uses and the state.
#pragma once

#include "console/console.h"
#include "game/game_state.h"

namespace game {

struct Game {
  explicit Game(console::Console& console)
      : screen(console.screen),
        input(console.input),
        keyWait(console.keyWait),
        music(console.music),
        random(console.random),
        bell(console.bell),
        files(console.files) {}

  console::TextScreen& screen;
  console::LineInput& input;
  console::KeyWait& keyWait;
  console::MusicPlayer& music;
  console::RandomSource& random;
  console::Bell& bell;
  console::Files& files;
  GameState state;
};

}  // namespace game
