// The hub of play: dial a site, save the game or leave it.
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
Screen dialUpMenu(Game& game) {
  enterScreen(game, "Dail Up Menu", kMenuPrompt);
  printLine(game);
  printLine(game, "Select an option:");
  printLine(game);
  printLine(game, "  1) Dial up Eleeto Grammar School");
  printLine(game, "  2) Dial up Warlock's Underground BBS");
  printLine(game, "  3) Dial up Bank");
  printLine(game, "  4) Dial up FBI Headquarters");
  printLine(game, "  5) Dial up Joe's Computer Store");
  printLine(game);
  printLine(game, "  6) Save game");
  printLine(game, "  7) Exit game");
  const int choice = readChoice(game, 18, "Choice (1-7):  ", 7);
  printLine(game);
  if (choice <= 5) {
    for (const char* tune : kDiallingTunes) game.music.playMusic(tune);
    // The bell waits for the whole tune, so the site comes after both.
    game.bell.beep();
  }
  switch (choice) {
    case 1:
      return Screen::GrammarSchool;
    case 2:
      return Screen::UndergroundBbs;
    case 3:
      return Screen::Bank;
    case 4:
      return Screen::FbiHeadquarters;
    case 5:
      return Screen::ComputerStore;
    case 6:
      return Screen::Save;
    default:
      return Screen::End;
  }
}

}  // namespace game
