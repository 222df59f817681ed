/*
 * Runs one visit to this site as a chain of gates: the modem, the scrambler, the menu, then a
 * single password guess. enterSite comes first, so the call is charged even when a later gate
 * turns the player away. Failed gates end through refuseCall or leaveSite, and both lead back to
 * the dial-up menu.
 */
#include "console/files.h"
#include "console/line_input.h"
#include "game/frame.h"
#include "sites/site_frame.h"
#include "sites/sites.h"

namespace sites {

namespace {

using game::printLine;

// The only site whose menu prompt has "enter" in lower case.
const SiteTexts kFbi{
    .location = "FBI Headquarters",
    .menuPrompt = "Choose a number and press enter",
    .connected = "Connected to FBI Headquarters",
    .disconnected = "Disconnected from FBI Headquarters",
};

// The game's puzzle answer: the password of the file the player is after.
constexpr std::string_view kFilePassword = "pinecod7";

}  // namespace

game::Screen fbiHeadquarters(game::Game& game) {
  game::GameState& state = game.state;
  console::TextScreen& screen = game.screen;
  enterSite(game, kFbi);
  if (state.modem == "9.6 Baud" || state.modem == "28.8 Baud" || state.modem == "ISDN") {
    return refuseCall(game, "Sorry, the FBI Headquarters requires a Cable Modem connection",
                      kFbi.disconnected);
  }
  // Reached only with a modem that passed the check above, so a slow caller with a weak scrambler
  // is refused, not busted.
  if (state.scrambler == "None" || state.scrambler == "Cruddy" || state.scrambler == "Average") {
    printBust(game, "Unfortunately your scrambler wasn't adequate to cope with the",
              "decryption methods of the FBI.");
    printLine(game, "It serves you right for hacking in the FBI with a second rate Scrambler.");
    // Here a bust costs only the visit: leaveSite returns to the dial-up menu.
    return leaveSite(game, kFbi.disconnected);
  }
  if (offerSiteMenu(game, "  1) Hack around for the X-Files.") == 2) return hangUp(game);

  screen.clearRegion();
  printLine(game, "You hack around and find a file which looks like the elusive X-Files.");
  printLine(game);
  printLine(game, "You see the name `Agent Fox Mulder' on the file but find it is password");
  printLine(game, "protected.  You must now depend upon your X-Files experience to guess it.");
  printLine(game);
  std::string answer = game.input.readText("Password: ");
  screen.clearRegion();
  // Only the typed answer is lowered, so the constant must stay in lower case to match. One miss
  // ends the visit.
  if (console::toLower(answer) != kFilePassword) {
    printLine(game, "You missed it");
    return leaveSite(game, kFbi.disconnected);
  }
  printLine(game, "You got it!  Wow!  You being a die-hard X-Files fan has finally paid off.");
  // The wait must precede clearScreen, or the winning line would vanish unread.
  waitToContinue(game);
  screen.clearScreen();
  game.files.loadScreenImage(screen, "kudos.b");
  return game::Screen::ProgramEnd;
}

}  // namespace sites
