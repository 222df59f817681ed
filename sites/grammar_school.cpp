/*
 * Runs a visit whose one job is the code-guessing hack, set up by the constants below and played
 * by runCodeHack. It checks neither modem nor scrambler, so any caller who has been charged
 * reaches the menu.
 */
#include "game/frame.h"
#include "sites/site_frame.h"
#include "sites/sites.h"

namespace sites {

namespace {

// "Elleeto" in the first location text, "Eleeto" everywhere else.
const SiteTexts kSchool{
    .location = "Elleeto Grammar School",
    .menuPrompt = game::kMenuPrompt,
    .connected = "Connected to Eleeto Grammar School",
    .disconnected = "Disconnected from Eleeto Grammar School",
};

// Accepts 0 to 101 although the texts name 1 to 100.
const CodeHack kStudentRecords{
    .location = "Eleeto Grammar School - Student Records",
    .triesAllowed = 7,
    .multiplier = 100,
    .addend = 1,
    .lowestGuess = 0,
    .highestGuess = 101,
    .introLines = {"You must hack the student code.", "", "You have 7 tries."},
    .guessPrompt = "Hack the code (1-100):",
    .rejectionLine = "Hey Hacker!  A number from 1 to 100!",
};

}  // namespace

game::Screen grammarSchool(game::Game& game) {
  enterSite(game, kSchool);
  if (offerSiteMenu(game, "  1) Hack student records") == 2) return hangUp(game);
  // With these settings a draw of 0.5 gives 0.5 * 100 + 1 = 51 as the code. Bailing and running
  // out of tries both skip the reward and go straight to leaveSite.
  if (runCodeHack(game, kStudentRecords) == HackOutcome::Hacked) {
    game::printLine(game, "You continue to hack and change one of your friend's marks.");
    game::printLine(game, "Your friend is so pleased that he pays you 15 dollars!");
    game::addMoney(game.state, 15);
  }
  return leaveSite(game, kSchool.disconnected);
}

}  // namespace sites
