/*
 * Runs a visit that checks the modem and scrambler, offers the menu and plays the code-guessing
 * hack. The ways out differ: a slow modem, a bail, spent tries and a win go through leaveSite, the
 * menu's second option hangs up at once, and a bust ends at another screen. A win also leaves its
 * mark in the shared game state, which outlasts the visit.
 */
#include "game/frame.h"
#include "sites/site_frame.h"
#include "sites/sites.h"

namespace sites {

namespace {

using game::printLine;

const SiteTexts kBbs{
    .location = "Warlock's Underground BBS",
    .menuPrompt = game::kMenuPrompt,
    .connected = "Connected to Warlock's Underground BBS",
    .disconnected = "Disconnected from Warlock's Underground BBS",
};

// 100 is never the code although the texts name it; 1001 can be.
const CodeHack kBbsHack{
    .location = "Warlock's Underground BBS - Hacking",
    .triesAllowed = 8,
    .multiplier = 900,
    .addend = 101,
    .lowestGuess = 99,
    .highestGuess = 1001,
    .introLines = {"You must hack the BBS code number.", "It is between 100 and 1000.", "",
                   "You have 8 tries."},
    .guessPrompt = "Hack the code (100-1000):",
    .rejectionLine = "Hey Hacker!  A number from 100 to 1000!",
};

}  // namespace

game::Screen undergroundBbs(game::Game& game) {
  enterSite(game, kBbs);
  // The modem check comes first: a slow caller without a scrambler is only
  // turned away.
  if (game.state.modem == "9.6 Baud") {
    printLine(game, "Sorry, modems with speeds under 28.8 baud are not supported by this BBS");
    return leaveSite(game, kBbs.disconnected);
  }
  if (game.state.scrambler == "None") {
    printBust(game, "Unfortunately your lack of a scrambler wasn't adequate to cope with the",
              "amateur tracing methods of Warlock's Underground BBS.");
    printLine(game, "It serves you right for hacking in the wrong places with no Scrambler.");
    // This path skips leaveSite, so it needs its own key wait to keep the bust text up before the
    // next screen.
    waitToContinue(game);
    return game::Screen::End;
  }
  if (offerSiteMenu(game, "  1) Hack this hole") == 2) return hangUp(game);
  // With these settings a draw of 0.5 gives 0.5 * 900 + 101 = 551 as the code.
  if (runCodeHack(game, kBbsHack) == HackOutcome::Hacked) {
    printLine(game, "You continue to hack and display your hacking abilities to the BBS");
    printLine(game, "The members are so pleased that they give a credit-card generating program");
    printLine(game, "and the password which enables you to get money from the bank!");
    printLine(game);
    printLine(game, "So what are you waiting for! HACK THE BANK, NOW!");
    // Set only after a successful hack; bailing or running out of tries leaves the earlier value
    // alone.
    game.state.cardGenerator = -1;
  }
  return leaveSite(game, kBbs.disconnected);
}

}  // namespace sites
