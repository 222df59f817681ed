// The screens outside play: welcome, instructions and the end of the game.
#include <array>
#include <string>
#include <string_view>

#include "console/files.h"
#include "game/frame.h"
#include "game/screens.h"

namespace game {

Screen welcomeScreen(Game& game) {
  enterScreen(game, "Welcome Screen", kMenuPrompt);
  printLine(game);
  printLine(game, "Select an option:");
  printLine(game);
  printLine(game, "  1) Start a new game");
  printLine(game, "  2) Restore a previously saved game");
  printLine(game, "  3) Read Instructions");
  printLine(game, "  4) EXIT Vornakester game");
  // The three heading lines fill rows 6 to 8 and the options rows 9 to 12, so row 14 leaves one
  // row empty. A new option has to change this row, the range in the prompt and the last number
  // together.
  switch (readChoice(game, 14, "Choice (1-4):  ", 4)) {
    case 1:
      startNewGame(game.state);
      return Screen::DialUpMenu;
    case 2:
      return Screen::Restore;
    case 3:
      return Screen::Instructions;
    // readChoice returns nothing outside 1 to 4, so this is choice 4.
    default:
      return Screen::End;
  }
}

// The status prompt's wording ("Press any to key") is the game's own.
Screen instructionsScreen(Game& game) {
  enterScreen(game, "Instructions", "Press any to key to return to the Welcome Screen");
  printLine(game);
  printLine(game, "Overview:");
  printLine(game);
  printLine(game, "     A friend at school asks you to hack into the school's computer");
  printLine(game, "to change their marks.  If you are successful in completing your first");
  printLine(game, "mission you must show your friends that you are still a good hacker.");
  printLine(game);
  printLine(game, "     You must continue performing dangerous hacking missions to");
  printLine(game, "prove your abilities to your friends and prove that you are the");
  printLine(game, "Supreme Elite Hacker.");
  // The key that ends the wait stays queued for the welcome screen's prompt.
  game.keyWait.waitForKey();
  return Screen::Welcome;
}

namespace {

// '#' stands for the full block, character 219.
constexpr std::array<std::string_view, 13> kTombstone = {
    "         #########",
    "        #         #",
    "       #           #",
    "      #             #",
    "      #             #",
    "      #   R.I.P     #",
    "      #             #",
    "      #    An       #",
    "      #  Unworthy   #",
    "      #  Opponent   #",
    "      #             #",
    "      #             #",
    "______#             #______________________________",
};

}  // namespace

// Two empty lines and the 13 of the tombstone take rows 6 to 20, inside the print region that ends
// at row 22, so the drawing does not scroll. It stays up until a key is pressed, and only then is
// the screen cleared for the picture.
Screen endScreen(Game& game) {
  enterScreen(game, "End Screen", "Press any key to end");
  printLine(game);
  printLine(game);
  for (std::string_view line : kTombstone) {
    // The table is constant, so each line is changed in a copy. One byte replaces one byte, which
    // keeps the columns aligned.
    std::string shown(line);
    for (char& c : shown) {
      if (c == '#') c = '\xDB';
    }
    printLine(game, shown);
  }
  game.keyWait.waitForKey();
  game.screen.clearScreen();
  game.files.loadScreenImage(game.screen, "die.b");
  // Not Screen::End, which the menus return to leave the game.
  return Screen::ProgramEnd;
}

}  // namespace game
