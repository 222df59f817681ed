// The save file VORNAKES.SAV: one line of five comma-separated fields.
#pragma once

#include <string>

#include "game/game_state.h"

namespace game {

inline constexpr const char* kSaveFileName = "VORNAKES.SAV";

// Start-up: creates the file empty when missing, leaves it alone otherwise.
void ensureSaveFileExists();

}  // namespace game
