#include "app/run_game.h"

#include "console/console.h"
#include "console/shutdown.h"

namespace app {

int runGame(console::Console& console) {
  return console::runToEnd(console, [] {});
}

}  // namespace app
