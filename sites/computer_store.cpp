/*
 * Runs the shop where the player buys a computer, scramblers and modems. The stock is held in
 * constant tables, one Section for each menu entry, and visitSection shows any of them and passes
 * the chosen Item to purchase, which changes the game's state. computerStore loops over its main
 * menu until the player hangs up or tries to hack the shop, which ends the game.
 */
#include <string>
#include <vector>

#include "game/frame.h"
#include "sites/site_frame.h"
#include "sites/sites.h"

namespace sites {

namespace {

using game::printLine;

// One thing for sale. A purchase writes value into the GameState string that field points to, so a
// new scrambler or modem needs only a table entry and its menu line, with no code of its own. The
// views must point to text that outlives the table, as the literals below do.
struct Item {
  int price;
  bool needsDesktop;
  std::string game::GameState::*field;
  std::string_view value;
  std::vector<std::string_view> thanks;
};

// The last choice of a section, one past its items, is "Back to Main Menu".
struct Section {
  // The menu as printed, numbers and prices included. Nothing ties it to items: a changed price
  // has to be changed in both, and items must stand in the order of the printed numbers.
  std::vector<std::string_view> lines;
  // The row handed to readChoice, which grows with the menu: 12 for the five lines of the
  // computers, 14 for the seven of the other two. A line added to a menu moves it down by one.
  int promptRow;
  std::string_view prompt;
  std::vector<Item> items;
};

using game::GameState;

// "P166 Desktop" is any computer but "486 Laptop" to purchase, so owning it opens up the items
// marked needsDesktop.
const Section kComputers{
    .lines = {"Computer Section", "", " 1) Purchase a Pentium 166 Desktop                   3500$",
              "", " 2) Back to Main Menu"},
    .promptRow = 12,
    .prompt = "Choice (1-2):  ",
    .items = {{3500,
               false,
               &GameState::computer,
               "P166 Desktop",
               {"Thank you for purchasing a top quality Pentium 166 desktop.", "",
                "Your machine will be able to keep up with labour intensive equipment,",
                "including top of the line Scramblers and Cable Modems."}}},
};

// The bank compares these values as text: it busts a caller with "Cruddy" and lets "Average"
// through, so a renamed value must be changed there as well.
const Section kScramblers{
    .lines = {"Scramblers Section", "", " 1) Purchase a Cruddy Scrambler                      100$",
              " 2) Purchase an Average Scrambler                    350$",
              " 3) Purchase a Super Scrambler                       2500$", "",
              " 4) Back to Main Menu"},
    .promptRow = 14,
    .prompt = "Choice (1-4):  ",
    .items = {{100,
               false,
               &GameState::scrambler,
               "Cruddy",
               {"Thank you for purchasing a Cruddy Scrambler.", "",
                "Your scrambler will be able to scramble many of today's telephone",
                "lines and prevent your calls being traced by amateur equipment."}},
              {350,
               false,
               &GameState::scrambler,
               "Average",
               {"Thank you for purchasing an Average Scrambler.", "",
                "Your scrambler will be able to scramble many of today's telephone",
                "lines and prevent your calls being traced by professional equipment."}},
              {2500,
               true,
               &GameState::scrambler,
               "Super",
               {"Thank you for purchasing a Super Scrambler.", "",
                "Your scrambler will be able to scramble all of today's telephone",
                "lines and prevent your calls being traced by ANYBODY!"}}},
};

// The bank turns away "28.8 Baud" by this exact text and lets "ISDN" and "Cable" through.
const Section kModems{
    .lines = {"Modems Section", "", " 1) Purchase a 28.8 Baud Modem                       400$",
              " 2) Purchase an ISDN Modem                           1000$",
              " 3) Purchase a Cable Modem                           10000$", "",
              " 4) Back to Main Menu"},
    .promptRow = 14,
    .prompt = "Choice (1-4):  ",
    .items = {{400,
               false,
               &GameState::modem,
               "28.8 Baud",
               {"Thank you for purchasing a 28.8 Baud Modem.", "",
                "Your modem will be able to use all of today's normal telephone",
                "lines at high speed.", "", "Remember, calls with this modem cost 1 dollar each."}},
              {1000,
               false,
               &GameState::modem,
               "ISDN",
               {"Thank you for purchasing an ISDN modem.", "",
                "Your modem will be able to use today's special ISDN telephone lines",
                "at a speed more than double that of a conventional modem.", "",
                "Remember, calls with this modem cost 10 dollars each."}},
              {10000,
               true,
               &GameState::modem,
               "Cable",
               {"Thank you for purchasing a Cable Modem.", "",
                "Your modem will be able to use today's cable television lines at an",
                "enormous speed of up to 10 megabytes per second.", "",
                "Remember, calls with this modem cost 100 dollars each."}}},
};

// Makes the sale or prints why not; a refusal leaves the state untouched. What the player already
// owns in that field isn't looked at: the price is charged and the new value takes the old one's
// place.
void purchase(game::Game& game, const Item& item) {
  GameState& state = game.state;
  // Tested before the money, so a laptop owner who is also short of cash hears Joe's advice and
  // not the price refusal.
  if (item.needsDesktop && state.computer == "486 Laptop") {
    printLine(game, "Joe recommends that you purchase a Pentium desktop before you buy this,");
    printLine(game, "otherwise it won't work.");
    return;
  }
  // A balance exactly equal to the price is not enough.
  if (!(state.money > item.price)) {
    printLine(game, "You do not have enough money to make that purchase");
    return;
  }
  game::addMoney(state, -item.price);
  // Reads as state.*(item.field): for a modem this assigns state.modem.
  state.*item.field = item.value;
  for (std::string_view line : item.thanks) printLine(game, line);
}

// Shows one section, takes one choice and returns to the caller's loop, so a second purchase means
// choosing the section again.
void visitSection(game::Game& game, const Section& section) {
  game.screen.clearRegion();
  for (std::string_view line : section.lines) printLine(game, line);
  // Three scramblers make back 4, which is both the highest choice offered and the one that buys
  // nothing.
  const int back = static_cast<int>(section.items.size()) + 1;
  const int choice = game::readChoice(game, section.promptRow, section.prompt, back);
  // The panel is repainted before the purchase, so during the key wait it
  // still shows the money and equipment from before it.
  game.state.statusPrompt = "Press any key to return to Main Menu";
  game::repaintStatusPanel(game);
  game.screen.clearRegion();
  // Choices count from 1 and items from 0: choice 2 among the scramblers is items[1], the Average.
  // The index relies on readChoice giving 1 to back.
  if (choice != back) purchase(game, section.items[static_cast<std::size_t>(choice - 1)]);
  // The beep and the key wait follow a sale, a refusal and "Back to Main Menu" alike. Without the
  // wait the store menu would be drawn over the message at once.
  game.bell.beep();
  game.keyWait.waitForKey();
}

// Hacking the store always loses, whatever the equipment: there is no roll, and the result is the
// End screen.
game::Screen hackStore(game::Game& game) {
  game.screen.clearRegion();
  printLine(game, "You begin to hack the defenceless Computer Store");
  printLine(game);
  printLine(game, "Suddenly you hear a click.");
  printLine(game, "Your computer has CRASHED!");
  printLine(game);
  printLine(game, "Joe finds out you tried to hack his computer system and reports");
  printLine(game, "you to the police.");
  printLine(game);
  printLine(game, "Your hacking days are over.");
  printLine(game, "It serves you right for hacking your friend Joe's machine.");
  waitToContinue(game);
  return game::Screen::End;
}

}  // namespace

game::Screen computerStore(game::Game& game) {
  // One charge per call: coming back to the store menu from a section is free.
  game::chargeCall(game.state);
  for (;;) {
    // Drawn afresh on each pass, which also hands over the menu prompt again after a section has
    // put its own into statusPrompt.
    game::enterScreen(game, "Joe's Computer Store", game::kMenuPrompt);
    printLine(game, "Connected to Joe's Computer Store");
    printLine(game);
    printLine(game, "  1) Check out Computers");
    printLine(game, "  2) Check out Scramblers");
    printLine(game, "  3) Check out Modems");
    printLine(game);
    printLine(game, "  4) Hack this place");
    printLine(game, "  5) Hang up");
    switch (game::readChoice(game, 15, "Choice (1-5):  ", 5)) {
      // The break leaves only the switch, so after a section the loop shows the store menu again;
      // the two returns below are the ways out.
      case 1:
        visitSection(game, kComputers);
        break;
      case 2:
        visitSection(game, kScramblers);
        break;
      case 3:
        visitSection(game, kModems);
        break;
      case 4:
        return hackStore(game);
      default:
        return hangUp(game);
    }
  }
}

}  // namespace sites
