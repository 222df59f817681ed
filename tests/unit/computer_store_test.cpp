/*
 * Plays scripted visits to the store through sites::computerStore and checks the screens that
 * stood there whenever the game waited for keys. Each type call queues one batch of keys and each
 * wait takes one batch, so framesAtWaits[i] is the screen just before batch i is read. The tests
 * that index frames rely on this: adding, splitting or joining type calls shifts the later
 * indexes. The call's fee is taken before the first menu shows, so expected balances already have
 * it deducted.
 */
#include <gtest/gtest.h>

#include <string>

#include "sites/sites.h"
#include "tests/unit/site_fixture.h"

namespace {

using game::Screen;
using site_testing::Rows;
using site_testing::SiteTest;
using site_testing::textAt;
using site_testing::Visit;

// Rows 6 to 14 of the menu, nine rows with the last one blank. The prompt on row 15 is left out
// because it may already show a digit carried over from a key wait, so one constant fits the first
// menu and the later ones.
const Rows kStoreMenu{"Connected to Joe's Computer Store",
                      "",
                      "  1) Check out Computers",
                      "  2) Check out Scramblers",
                      "  3) Check out Modems",
                      "",
                      "  4) Hack this place",
                      "  5) Hang up",
                      ""};

using ComputerStoreTest = SiteTest;

// Every section comes back to the store's own menu; the call is charged once.
TEST_F(ComputerStoreTest, SectionsReturnToTheStoreMenuWithoutANewCharge) {
  type("0\r");  // out of range: asked again at row 15
  type("1\r");
  type("2\r");  // back to the main menu
  type("2");    // ends the key wait and is typed at the store menu
  type("\r");
  type("4\r");
  // This key wait is ended by 3, so the Enter that follows picks the Modems section.
  type("3");
  type("\r");
  type("4\r");
  // The last wait is ended by 5, so the next Enter hangs up and the call returns.
  type("5");
  type("\r");
  EXPECT_EQ(sites::computerStore(game), Screen::DialUpMenu);

  const std::vector<platform::Cells>& frames = vp.framesAtWaits;
  // Eleven batches give eleven waits. The assertion must stop the test on a mismatch, since the
  // indexing below would otherwise read past the end.
  ASSERT_EQ(frames.size(), 11u);
  // The menu stands at 0, again at 1 after the refused 0, and then after each section: prompt at
  // 2, key wait at 3, menu at 4, and so on in steps of three to 7 and 10.
  for (std::size_t menu : {0u, 1u, 4u, 7u, 10u}) {
    SCOPED_TRACE(menu);
    EXPECT_EQ(location(frames[menu]), "Joe's Computer Store");
    EXPECT_EQ(status(frames[menu]), "Choose a number and press <ENTER>");
    // A fee taken again on each return would already show 248 at frame 4.
    EXPECT_EQ(money(frames[menu]), "249");
    EXPECT_EQ(vp.cursorsAtWaits[menu].row, 15);
  }
  EXPECT_EQ(rowsAt(frames[0], 6, 14), kStoreMenu);
  EXPECT_EQ(textAt(frames[0], 15), "Choice (1-5):");
  // Asked again at the same place; the old answer stays until typed over.
  EXPECT_EQ(textAt(frames[1], 15), "Choice (1-5):  0");
  // The digit that ended the wait shows after the prompt, the cursor after it.
  EXPECT_EQ(textAt(frames[4], 15), "Choice (1-5):  2");
  // The prompt is 13 characters, two blanks follow, and the digit stands in column 16, which puts
  // the cursor in column 17.
  EXPECT_EQ(vp.cursorsAtWaits[4].column, 17);
  EXPECT_EQ(game.state.money, 249);
  EXPECT_EQ(bells(), 4u);  // three sections and the hang-up
}

// Walks each section without buying: a refused 0, the way back, the key wait, and the hang-up from
// the store menu.
TEST(ComputerStoreSection, LayoutAndBackToMainMenu) {
  const struct {
    const char* menuChoice;
    Rows lines;
    // The heading is on row 6 and the prompt is the last entry of lines, so seven lines end on row
    // 12 and nine on row 14. A line added to a section has to move this number too.
    int promptRow;
    const char* back;
  } cases[] = {
      {"1\r",
       {"Computer Section", "", " 1) Purchase a Pentium 166 Desktop                   3500$", "",
        " 2) Back to Main Menu", "", "Choice (1-2):"},
       12,
       "2\r"},
      {"2\r",
       {"Scramblers Section", "", " 1) Purchase a Cruddy Scrambler                      100$",
        " 2) Purchase an Average Scrambler                    350$",
        " 3) Purchase a Super Scrambler                       2500$", "", " 4) Back to Main Menu",
        "", "Choice (1-4):"},
       14,
       "4\r"},
      {"3\r",
       {"Modems Section", "", " 1) Purchase a 28.8 Baud Modem                       400$",
        " 2) Purchase an ISDN Modem                           1000$",
        " 3) Purchase a Cable Modem                           10000$", "", " 4) Back to Main Menu",
        "", "Choice (1-4):"},
       14,
       "4\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menuChoice);
    Visit visit;
    visit.type(c.menuChoice);
    visit.type("0\r");  // out of range: asked again at the same row
    visit.type(c.back);
    visit.type("5");
    visit.type("\r");
    EXPECT_EQ(sites::computerStore(visit.game), Screen::DialUpMenu);

    const std::vector<platform::Cells>& frames = visit.vp.framesAtWaits;
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(Visit::rowsAt(frames[1], 6, c.promptRow), c.lines);
    EXPECT_EQ(visit.vp.cursorsAtWaits[1].row, c.promptRow);
    // Frame 2 follows the refused 0. The same row as in frame 1 shows that the question is asked
    // again in place and not one row further down.
    EXPECT_EQ(visit.vp.cursorsAtWaits[2].row, c.promptRow);
    const platform::Cells& keyWait = frames[3];
    // Leaving a section blanks the whole region, rows 6 to 22, which is 17 rows, before the key
    // wait; only the status line tells the caller what to do.
    EXPECT_EQ(Visit::rowsAt(keyWait, 6, 22), Rows(17, ""));
    EXPECT_EQ(Visit::status(keyWait), "Press any key to return to Main Menu");
    // Two bells ring, one with the key wait's status already up and one at the hang-up while the
    // menu's status still stands. The refused 0 rings none.
    EXPECT_EQ(visit.vp.statusAtBells,
              (Rows{"Press any key to return to Main Menu", "Choose a number and press <ENTER>"}));
    EXPECT_EQ(Visit::rowsAt(frames[4], 6, 14), kStoreMenu);
  }
}

// One purchase per case. The balance must be greater than the price: 3500 is refused for the 3500$
// desktop, while 3501 buys it and leaves 1.
TEST(ComputerStorePurchase, RulesAndTexts) {
  const Rows kJoe{"Joe recommends that you purchase a Pentium desktop before you buy this,",
                  "otherwise it won't work."};
  const Rows kShort{"You do not have enough money to make that purchase"};
  const Rows kCruddyBought{"Thank you for purchasing a Cruddy Scrambler.", "",
                           "Your scrambler will be able to scramble many of today's telephone",
                           "lines and prevent your calls being traced by amateur equipment."};
  const struct {
    const char* computer;
    const char* scrambler;
    std::int16_t money;  // after the call's charge of 1
    const char* menuChoice;
    const char* sectionChoice;
    Rows lines;
    std::int16_t moneyAfter;
    // Names the member of the game state that the purchase may change, so one loop can check
    // computer, scrambler and modem alike. In a refused case, value is what the visit started
    // with.
    std::string game::GameState::*field;
    const char* value;
  } cases[] = {
      {"486 Laptop", "None", 3500, "1\r", "1\r", kShort, 3500, &game::GameState::computer,
       "486 Laptop"},
      {"486 Laptop",
       "None",
       3501,
       "1\r",
       "1\r",
       {"Thank you for purchasing a top quality Pentium 166 desktop.", "",
        "Your machine will be able to keep up with labour intensive equipment,",
        "including top of the line Scramblers and Cable Modems."},
       1,
       &game::GameState::computer,
       "P166 Desktop"},
      {"486 Laptop", "None", 99, "2\r", "1\r", kShort, 99, &game::GameState::scrambler, "None"},
      {"486 Laptop", "None", 101, "2\r", "1\r", kCruddyBought, 1, &game::GameState::scrambler,
       "Cruddy"},
      {"486 Laptop",
       "None",
       351,
       "2\r",
       "2\r",
       {"Thank you for purchasing an Average Scrambler.", "",
        "Your scrambler will be able to scramble many of today's telephone",
        "lines and prevent your calls being traced by professional equipment."},
       1,
       &game::GameState::scrambler,
       "Average"},
      // The laptop refuses the Super scrambler and the cable modem before
      // money is looked at.
      {"486 Laptop", "None", 5, "2\r", "3\r", kJoe, 5, &game::GameState::scrambler, "None"},
      {"486 Laptop", "None", 20000, "3\r", "3\r", kJoe, 20000, &game::GameState::modem, "9.6 Baud"},
      {"P166 Desktop", "None", 2500, "2\r", "3\r", kShort, 2500, &game::GameState::scrambler,
       "None"},
      {"P166 Desktop",
       "None",
       2501,
       "2\r",
       "3\r",
       {"Thank you for purchasing a Super Scrambler.", "",
        "Your scrambler will be able to scramble all of today's telephone",
        "lines and prevent your calls being traced by ANYBODY!"},
       1,
       &game::GameState::scrambler,
       "Super"},
      // A weaker item replaces a better one and is paid for.
      {"P166 Desktop", "Super", 101, "2\r", "1\r", kCruddyBought, 1, &game::GameState::scrambler,
       "Cruddy"},
      {"486 Laptop",
       "None",
       401,
       "3\r",
       "1\r",
       {"Thank you for purchasing a 28.8 Baud Modem.", "",
        "Your modem will be able to use all of today's normal telephone", "lines at high speed.",
        "", "Remember, calls with this modem cost 1 dollar each."},
       1,
       &game::GameState::modem,
       "28.8 Baud"},
      {"486 Laptop",
       "None",
       1001,
       "3\r",
       "2\r",
       {"Thank you for purchasing an ISDN modem.", "",
        "Your modem will be able to use today's special ISDN telephone lines",
        "at a speed more than double that of a conventional modem.", "",
        "Remember, calls with this modem cost 10 dollars each."},
       1,
       &game::GameState::modem,
       "ISDN"},
      {"P166 Desktop", "None", 10000, "3\r", "3\r", kShort, 10000, &game::GameState::modem,
       "9.6 Baud"},
      {"P166 Desktop",
       "None",
       10001,
       "3\r",
       "3\r",
       {"Thank you for purchasing a Cable Modem.", "",
        "Your modem will be able to use today's cable television lines at an",
        "enormous speed of up to 10 megabytes per second.", "",
        "Remember, calls with this modem cost 100 dollars each."},
       1,
       &game::GameState::modem,
       "Cable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.computer) + " " + std::to_string(c.money) + " " + c.menuChoice +
                 c.sectionChoice);
    Visit visit;
    // One dollar is added because a 9.6 Baud call costs 1: a case of 3500 starts at 3501 and
    // reaches the section with 3500. The sum is an int, hence the cast back; the largest, 20001,
    // still fits in 16 bits.
    visit.equip(c.computer, c.scrambler, "9.6 Baud", static_cast<std::int16_t>(c.money + 1));
    visit.type(c.menuChoice);
    visit.type(c.sectionChoice);
    // This key ends the wait after the purchase or refusal and then stands at the store menu as
    // the answer for hanging up.
    visit.type("5");
    visit.type("\r");
    EXPECT_EQ(sites::computerStore(visit.game), Screen::DialUpMenu);

    const std::vector<platform::Cells>& frames = visit.vp.framesAtWaits;
    ASSERT_EQ(frames.size(), 4u);
    Rows region = c.lines;
    // Pads the expected text with empty rows up to row 22, so leftovers of the section's list
    // below a short message would fail the comparison.
    region.resize(17);
    EXPECT_EQ(Visit::rowsAt(frames[2], 6, 22), region);
    // The panel keeps the old money during the key wait.
    EXPECT_EQ(Visit::money(frames[2]), std::to_string(c.money));
    // Frame 3 is the store menu after the wait, the first saved frame in which the panel shows the
    // new balance.
    EXPECT_EQ(Visit::money(frames[3]), std::to_string(c.moneyAfter));
    EXPECT_EQ(visit.game.state.money, c.moneyAfter);
    EXPECT_EQ(visit.game.state.*c.field, c.value);
  }
}

// Two purchases in one visit. The ISDN call costs 10, so 20000 becomes 19990; the cable modem
// brings it to 9990 and the Super scrambler to 7490.
TEST_F(ComputerStoreTest, PanelShowsNewEquipmentOnlyBackAtTheStoreMenu) {
  equip("P166 Desktop", "Average", "ISDN", 20000);
  type("3\r");
  type("3\r");  // the cable modem
  // Ends the wait after the modem purchase and, with the Enter below, opens the Scramblers
  // section.
  type("2");
  type("\r");
  type("3\r");  // the Super scrambler
  type("5");
  type("\r");
  EXPECT_EQ(sites::computerStore(game), Screen::DialUpMenu);

  const std::vector<platform::Cells>& frames = vp.framesAtWaits;
  ASSERT_EQ(frames.size(), 7u);
  // Frames 2 and 5 are the key waits after each purchase and frames 3 and 6 the menus that follow,
  // so each pair shows the panel before and after its repaint.
  EXPECT_EQ(modem(frames[2]), "ISDN");
  EXPECT_EQ(money(frames[2]), "19990");
  EXPECT_EQ(modem(frames[3]), "Cable");
  EXPECT_EQ(money(frames[3]), "9990");
  EXPECT_EQ(scrambler(frames[5]), "Average");
  EXPECT_EQ(scrambler(frames[6]), "Super");
  EXPECT_EQ(money(frames[6]), "7490");
  // Buying the cable modem does not charge its price for this call again.
  EXPECT_EQ(game.state.money, 7490);
}

TEST_F(ComputerStoreTest, HackingTheStoreEndsTheGame) {
  // No hang-up is scripted: after this choice there is one key wait, and the call then returns
  // Screen::End instead of the dial-up menu.
  type("4\r");
  type("x");
  EXPECT_EQ(sites::computerStore(game), Screen::End);
  EXPECT_EQ(rows(6, 16), (Rows{"You begin to hack the defenceless Computer Store", "",
                               "Suddenly you hear a click.", "Your computer has CRASHED!", "",
                               "Joe finds out you tried to hack his computer system and reports",
                               "you to the police.", "", "Your hacking days are over.",
                               "It serves you right for hacking your friend Joe's machine.", ""}));
  const platform::Cells& keyWait = lastWait();
  EXPECT_EQ(location(keyWait), "Joe's Computer Store");
  EXPECT_EQ(status(keyWait), "Press any key to continue");
  // The single bell rings while the menu's status is still up, before the key wait's text replaces
  // it.
  EXPECT_EQ(vp.statusAtBells, (Rows{"Choose a number and press <ENTER>"}));
}

}  // namespace
