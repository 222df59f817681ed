#include "sites/site_frame.h"

#include "console/line_input.h"
#include "console/random_source.h"
#include "game/frame.h"

namespace sites {

using game::printLine;

void enterSite(game::Game& game, const SiteTexts& texts) {
  // The charge only touches money, so taking it before the texts are set
  // shows the same panel: the money already has the charge taken off.
  game::chargeCall(game.state);
  game::enterScreen(game, texts.location, texts.menuPrompt);
  printLine(game, texts.connected);
  printLine(game);
}

int offerSiteMenu(game::Game& game, std::string_view optionOne) {
  printLine(game, optionOne);
  printLine(game);
  printLine(game, "  2) Hang up");
  return game::readChoice(game, 12, "Choice (1-2):  ", 2);
}

game::Screen hangUp(game::Game& game) {
  game.bell.beep();
  return game::Screen::DialUpMenu;
}

game::Screen leaveSite(game::Game& game, std::string_view disconnected) {
  printLine(game);
  printLine(game, disconnected);
  game.bell.beep();
  game.state.statusPrompt = "Press any key to return to Dail Up menu";
  game::repaintStatusPanel(game);
  game.keyWait.waitForKey();
  return game::Screen::DialUpMenu;
}

game::Screen refuseCall(game::Game& game, std::string_view refusalLine,
                        std::string_view disconnected) {
  printLine(game, refusalLine);
  printLine(game);
  printLine(game, disconnected);
  game.state.statusPrompt = "Press any key to return to Dial Up menu";
  game::repaintStatusPanel(game);
  game.bell.beep();
  game.keyWait.waitForKey();
  return game::Screen::DialUpMenu;
}

void printBust(game::Game& game, std::string_view scramblerLine, std::string_view methodsLine) {
  game.screen.clearRegion();
  printLine(game, "Suddenly you hear a click.");
  printLine(game, "Agent Mulder from the FBI busts open your door.");
  printLine(game);
  printLine(game, scramblerLine);
  printLine(game, methodsLine);
  printLine(game);
  printLine(game, "Your hacking days are over.");
}

void waitToContinue(game::Game& game) {
  game.bell.beep();
  game.state.statusPrompt = "Press any key to continue";
  game::repaintStatusPanel(game);
  game.keyWait.waitForKey();
}

std::int16_t drawRounded(game::Game& game, int multiplier, int addend) {
  double r = game.random.nextRandom();
  return console::roundToInt16(r * multiplier + addend);
}

HackOutcome runCodeHack(game::Game& game, const CodeHack& hack) {
  console::TextScreen& screen = game.screen;
  game.state.location = hack.location;
  game::repaintStatusPanel(game);
  screen.clearRegion();
  for (std::string_view line : hack.introLines) printLine(game, line);

  // The end codes come up half as often as the others, and the highest one
  // lies above the range the prompt names (101 at the school).
  const std::int16_t code = drawRounded(game, hack.multiplier, hack.addend);
  std::int16_t tries = 0;
  for (;;) {
    printLine(game);
    // Asked at the top of every pass with one try left, so a declined bail
    // followed by a rejected guess asks again.
    if (tries == hack.triesAllowed - 1) {
      printLine(game, "You have only one try left.");
      std::string answer = game.input.readText("Do you want to bail? (Y/N)");
      printLine(game);
      if (console::toUpper(answer) == "Y") return HackOutcome::Bailed;
    }
    if (tries == hack.triesAllowed) {
      screen.clearRegion();
      printLine(game, "You have no more tries left and you didn't hack it.");
      printLine(game, "Luckily, you weren't caught.");
      return HackOutcome::OutOfTries;
    }
    std::int16_t guess = game.input.readInteger(hack.guessPrompt);
    if (guess < hack.lowestGuess || guess > hack.highestGuess) {
      printLine(game, hack.rejectionLine);  // costs no try
      continue;
    }
    ++tries;
    screen.printText("Tries ", false);
    screen.printInteger(tries, true);
    if (code < guess) printLine(game, "LOWER.");
    if (code > guess) printLine(game, "HIGHER.");
    if (guess == code) break;
  }
  screen.clearRegion();
  screen.printText("Well done, you hacked it in ", false);
  screen.printInteger(tries, false);
  printLine(game, "tries!");
  printLine(game);
  return HackOutcome::Hacked;
}

}  // namespace sites
