/*
 * Plays one call to the bank as a row of gates, each of which ends the call by returning the next
 * screen. The modem is tested first, then the scrambler, and the card generator only once the
 * player has chosen to hack. A player who passes them all gets one roll for a payout, and the call
 * ends whether it wins or loses.
 */
#include "game/frame.h"
#include "sites/site_frame.h"
#include "sites/sites.h"

namespace sites {

namespace {

using game::printLine;

const SiteTexts kBank{
    .location = "Commonwealth Bank",
    .menuPrompt = game::kMenuPrompt,
    .connected = "Connected to Commonwealth Bank",
    .disconnected = "Disconnected from Commonwealth Bank",
};

}  // namespace

game::Screen bank(game::Game& game) {
  game::GameState& state = game.state;
  console::TextScreen& screen = game.screen;
  enterSite(game, kBank);
  // The modem goes before the scrambler, so a caller on a slow line is refused and not busted,
  // even with no scrambler at all.
  if (state.modem == "9.6 Baud" || state.modem == "28.8 Baud") {
    return refuseCall(game, "Sorry, this online bank requires an ISDN connection",
                      kBank.disconnected);
  }
  // These strings must match what the computer store writes into the state: "Average" and "Super"
  // pass.
  if (state.scrambler == "None" || state.scrambler == "Cruddy") {
    std::string_view scramblerWord = state.scrambler == "None" ? "no" : "a Cruddy";
    printBust(game, "Unfortunately your scrambler wasn't adequate to cope with the",
              "decryption methods of the Commonwealth Bank");
    printLine(game, "It serves you right for hacking in the wrong places with");
    screen.printText(scramblerWord, false);
    printLine(game, " scrambler.");
    return leaveSite(game, kBank.disconnected);
  }
  // Choice 2 is hanging up; the other choice goes on to the hack.
  if (offerSiteMenu(game, "  1) Hack some Credit Card numbers now!") == 2) return hangUp(game);

  screen.clearRegion();
  // Only -1 (all bits set) counts as owning the generator.
  if (state.cardGenerator != -1) {
    printLine(game, "Sorry but you can't hack the Bank without a Credit card generator.");
    printLine(game, "Try hacking Warlock's Underground BBS");
    return leaveSite(game, kBank.disconnected);
  }
  // The location is set before the repaint, so that the panel is drawn from the new state.
  state.location = "Commonwealth Bank - Hacking";
  game::repaintStatusPanel(game);
  // Both values are drawn on every hack, also when the roll fails. The roll
  // is 2 for one draw in three.
  const std::int16_t roll = drawRounded(game, 3, 1);
  const std::int16_t payout = drawRounded(game, 400, 301);
  if (roll == 2) {
    printLine(game, "Well done the credit card frauding worked.");
    screen.printText("You managed to leech out ", false);
    screen.printInteger(payout, false);
    printLine(game, "dollars.");
    // The money is added before the balance is printed, so the figure on hand already includes the
    // payout.
    game::addMoney(state, payout);
    printLine(game);
    screen.printText("You now have ", false);
    screen.printInteger(state.money, false);
    printLine(game, "dollars on hand.");
  } else {
    printLine(game, "Too bad, your credit card number proved to be invalid.");
    printLine(game, "You didn't manage to leech out any cash.");
  }
  return leaveSite(game, kBank.disconnected);
}

}  // namespace sites
