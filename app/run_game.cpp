#include "app/run_game.h"

#include "console/console.h"
#include "console/random_source.h"
#include "game/frame.h"
#include "game/intro.h"
#include "game/save_file.h"
#include "game/screens.h"
#include "sites/sites.h"

namespace app {

using game::Screen;

// The seed comes first, before anything else can take time, so a run's codes
// follow from the moment it was started alone.
void startUp(game::Game& game) {
  game.random.seedFromClock(console::clockSeconds(game.keyWait.timeOfDay()));
  game.state.cardGenerator = 1;
  game::ensureSaveFileExists();
  game::runIntro(game);
  game::drawTitleFrame(game.screen);
}

Screen runScreen(game::Game& game, Screen screen) {
  switch (screen) {
    case Screen::Welcome:
      return game::welcomeScreen(game);
    case Screen::Instructions:
      return game::instructionsScreen(game);
    case Screen::End:
      return game::endScreen(game);
    case Screen::DialUpMenu:
      return game::dialUpMenu(game);
    case Screen::Save:
      return game::saveScreen(game);
    case Screen::Restore:
      return game::restoreScreen(game);
    case Screen::GrammarSchool:
      return sites::grammarSchool(game);
    case Screen::UndergroundBbs:
      return sites::undergroundBbs(game);
    case Screen::Bank:
      return sites::bank(game);
    case Screen::FbiHeadquarters:
      return sites::fbiHeadquarters(game);
    case Screen::ComputerStore:
      return sites::computerStore(game);
    case Screen::ProgramEnd:
      break;
  }
  return Screen::ProgramEnd;
}

// The program works in its current folder: the save file and the pictures are
// opened there by their bare names.
int runGame(console::Console& console) {
  return console.shutdown.runToEnd([&console] {
    game::Game game{console};
    startUp(game);
    for (Screen screen = Screen::Welcome; screen != Screen::ProgramEnd;) {
      screen = runScreen(game, screen);
    }
  });
}

}  // namespace app
