// The save screen (dial-up menu choice 6) and the restore screen (welcome
// screen choice 2). Both go on to the dial-up menu.
#include "game/frame.h"
#include "game/save_file.h"
#include "game/screens.h"

namespace game {

Screen saveScreen(Game& game) {
  // Location and prompt stay as the dial-up menu left them until the save is done.
  game.screen.clearRegion();
  writeSaveFile(game.files, game.state);
  printLine(game);
  printLine(game, "Your game has been saved!");
  // The key wait starts as the message shows: a save made soon after the
  // intro has its bell wait for the end of the intro's tune, and a key
  // pressed meanwhile answers this screen.
  game.keyWait.startKeyWait();
  game.bell.beep();
  game.state.statusPrompt = "Press any key to return to Dail Up menu";
  repaintStatusPanel(game);
  game.keyWait.waitForKey();
  return Screen::DialUpMenu;
}

Screen restoreScreen(Game& game) {
  game.state.location = "Restore Saved Game";
  // The instructions screen's wording, although this screen goes on to the dial-up menu.
  game.state.statusPrompt = "Press any to key to return to the Welcome Screen";
  repaintStatusPanel(game);
  readSaveFile(game.files, game.state);
  game.screen.clearRegion();
  printLine(game, "Your game has been restored to its last saved position!");
  // The panel keeps the values from before the restore until the dial-up
  // menu repaints it.
  game.keyWait.waitForKey();
  return Screen::DialUpMenu;
}

}  // namespace game
