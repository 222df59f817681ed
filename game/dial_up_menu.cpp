// The hub of play: dial a site, save the game or leave it.
#include <string>

#include "game/frame.h"
#include "game/screens.h"

namespace game {

namespace {

// The third tune switches the player to background mode for the rest of the
// run, so only the first dial plays the first two in the foreground.
constexpr const char* kDiallingTunes[] = {
    "l12o2a+a+>a+<a+>a+<a+>a+<a+b",
    "t100l32o2a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a",
    "MBO3N0N0N0",
};

}  // namespace

// "Dail Up Menu" is the game's own spelling.
Screen dialUpMenu(Game& game, std::span<const Site> sites) {
  enterScreen(game, "Dail Up Menu", kMenuPrompt);
  printLine(game);
  printLine(game, "Select an option:");
  printLine(game);
  int line = 0;
  for (const Site& site : sites) {
    printLine(game, "  " + std::to_string(++line) + ") Dial up " + std::string(site.menuName));
  }
  const int save = line + 1;
  const int exit = line + 2;
  printLine(game);
  printLine(game, "  " + std::to_string(save) + ") Save game");
  printLine(game, "  " + std::to_string(exit) + ") Exit game");
  // The prompt leaves one empty row below the options.
  const std::string prompt = "Choice (1-" + std::to_string(exit) + "):  ";
  const int choice = readChoice(game, game.screen.row() + 1, prompt, exit);
  printLine(game);
  if (choice < save) {
    for (const char* tune : kDiallingTunes) game.music.playMusic(tune);
    // The bell waits for the whole tune, so the site comes after both.
    game.bell.beep();
    return siteOnLine(choice);
  }
  return choice == save ? Screen::Save : Screen::End;
}

}  // namespace game
