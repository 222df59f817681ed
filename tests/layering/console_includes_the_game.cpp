// The console serves the game and knows nothing of it.
#include "game/game.h"
