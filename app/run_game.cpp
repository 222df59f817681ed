#include "app/run_game.h"

#include <iterator>

#include "console/console.h"
#include "console/random_source.h"
#include "game/frame.h"
#include "game/intro.h"
#include "game/save_file.h"
#include "game/screens.h"
#include "sites/sites.h"

namespace app {

using game::Screen;

// The seed comes first, from the moment the program started, so a run's codes
// follow from that moment alone.
void startUp(game::Game& game) {
  game.random.seedFromClock(console::clockSeconds(game.keyWait.timeOfDayAtStart()));
  game.state.cardGenerator = 1;
  game::ensureSaveFileExists(game.files);
  game::runIntro(game);
  game::drawTitleFrame(game.screen);
}

namespace {

// The sites, in the order of their lines on the dial-up menu. A new site is
// written in sites/ and gets its line here.
constexpr game::Site kSites[] = {
    {"Eleeto Grammar School", sites::grammarSchool},
    {"Warlock's Underground BBS", sites::undergroundBbs},
    {"Bank", sites::bank},
    {"FBI Headquarters", sites::fbiHeadquarters},
    {"Joe's Computer Store", sites::computerStore},
};

}  // namespace

Screen runScreen(game::Game& game, Screen screen) {
  switch (screen) {
    case Screen::Welcome:
      return game::welcomeScreen(game);
    case Screen::Instructions:
      return game::instructionsScreen(game);
    case Screen::End:
      return game::endScreen(game);
    case Screen::DialUpMenu:
      return game::dialUpMenu(game, kSites);
    case Screen::Save:
      return game::saveScreen(game);
    case Screen::Restore:
      return game::restoreScreen(game);
    default:
      break;
  }
  const int line = game::lineOfSite(screen);
  if (line >= 1 && line <= static_cast<int>(std::size(kSites))) return kSites[line - 1].visit(game);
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
