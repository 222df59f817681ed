/*
 * Runs the FBI site from the call to its three endings: refused or caught at the door, hung up or
 * wrong at the password, and the win that ends the program. The modem and scrambler decide whether
 * the menu appears at all, so each test sets the equipment before it calls sites::fbiHeadquarters.
 * Keys are queued in batches, one for each wait, and the saved frames and bell statuses show the
 * order of the repaints.
 */
#include <gtest/gtest.h>

#include <string>

#include "sites/sites.h"
#include "tests/support/game_harness.h"
#include "tests/unit/site_fixture.h"

namespace {

using game::Screen;
using site_testing::Rows;
using site_testing::SiteTest;
using site_testing::Visit;

const std::string kConnected = "Connected to FBI Headquarters";
const std::string kDisconnected = "Disconnected from FBI Headquarters";

// The scrambler is the best one in these cases, so the modem alone causes the refusal. The fee is
// still charged: 1 for either Baud modem and 10 for ISDN, out of 250.
TEST(FbiEntry, OnlyACableModemGetsThrough) {
  const struct {
    const char* modem;
    int moneyAfterCharge;
  } cases[] = {{"9.6 Baud", 249}, {"28.8 Baud", 249}, {"ISDN", 240}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modem);
    Visit visit;
    visit.equip("P166 Desktop", "Super", c.modem, 250);
    visit.type("x");
    EXPECT_EQ(sites::fbiHeadquarters(visit.game), Screen::DialUpMenu);
    EXPECT_EQ(visit.rows(6, 11),
              (Rows{kConnected, "", "Sorry, the FBI Headquarters requires a Cable Modem connection",
                    "", kDisconnected, ""}));
    EXPECT_EQ(Visit::status(visit.lastWait()), "Press any key to return to Dial Up menu");
    // The status line is already repainted when this bell rings, unlike in the scrambler case
    // below.
    EXPECT_EQ(visit.vp.statusAtBells, (Rows{"Press any key to return to Dial Up menu"}));
    EXPECT_EQ(visit.game.state.money, c.moneyAfterCharge);
  }
}

// With the cable modem in place the scrambler is what fails. The text speaks of the end, yet the
// result is the dial-up menu and the game goes on.
TEST(FbiEntry, SecondRateScramblerIsCaughtButTheGameGoesOn) {
  for (const char* scrambler : {"None", "Cruddy", "Average"}) {
    SCOPED_TRACE(scrambler);
    Visit visit;
    visit.equip("P166 Desktop", scrambler, "Cable", 250);
    visit.type("x");
    EXPECT_EQ(sites::fbiHeadquarters(visit.game), Screen::DialUpMenu);
    EXPECT_EQ(visit.rows(6, 16),
              (Rows{"Suddenly you hear a click.", "Agent Mulder from the FBI busts open your door.",
                    "", "Unfortunately your scrambler wasn't adequate to cope with the",
                    "decryption methods of the FBI.", "", "Your hacking days are over.",
                    "It serves you right for hacking in the FBI with a second rate Scrambler.", "",
                    kDisconnected, ""}));
    EXPECT_EQ(Visit::status(visit.lastWait()), "Press any key to return to Dail Up menu");
    EXPECT_EQ(visit.vp.statusAtBells, (Rows{"Choose a number and press enter"}));
    // A cable call costs 100, charged although the caller is caught.
    EXPECT_EQ(visit.game.state.money, 150);
  }
}

class FbiTest : public SiteTest {
 protected:
  // Runs before each test body, so a test only has to queue its keys.
  FbiTest() { equip("P166 Desktop", "Super", "Cable", 250); }
};

TEST_F(FbiTest, BestEquipmentGetsTheMenu) {
  type("2\r");
  EXPECT_EQ(sites::fbiHeadquarters(game), Screen::DialUpMenu);
  const platform::Cells& menu = lastWait();
  EXPECT_EQ(location(menu), "FBI Headquarters");
  EXPECT_EQ(status(menu), "Choose a number and press enter");
  // The last row holds the typed 2, so these rows are read after the answer was echoed, not from
  // the frame saved while the menu waited.
  EXPECT_EQ(rows(6, 12), (Rows{kConnected, "", "  1) Hack around for the X-Files.", "",
                               "  2) Hang up", "", "Choice (1-2):  2"}));
  EXPECT_EQ(bells(), 1u);
}

// The best equipment, and the keys of a hack that gives the password and
// then ends the key wait after the answer.
void typeAHackWithThePassword(Visit& visit, const std::string& password) {
  // Three batches make three waits: the menu at frame 0, the password prompt at frame 1 and the
  // key wait at frame 2.
  visit.equip("P166 Desktop", "Super", "Cable", 250);
  visit.type("1\r");
  visit.type(password + "\r");
  visit.type("x");
}

TEST(FbiHack, WrongPasswordMissesAndTheCallerMayTryAgain) {
  // One character short, one too many, a wrong last character and a bare Enter: the whole answer
  // has to match, not just its beginning.
  for (const char* answer : {"pinecod", "pinecod77", "pinecod8", ""}) {
    SCOPED_TRACE(answer);
    Visit visit;
    typeAHackWithThePassword(visit, answer);
    EXPECT_EQ(sites::fbiHeadquarters(visit.game), Screen::DialUpMenu);
    const platform::Cells& prompt = visit.vp.framesAtWaits.at(1);
    EXPECT_EQ(Visit::rowsAt(prompt, 6, 11),
              (Rows{"You hack around and find a file which looks like the elusive X-Files.", "",
                    "You see the name `Agent Fox Mulder' on the file but find it is password",
                    "protected.  You must now depend upon your X-Files experience to guess it.", "",
                    "Password:"}));
    EXPECT_EQ(visit.rows(6, 9), (Rows{"You missed it", "", kDisconnected, ""}));
    EXPECT_EQ(Visit::status(visit.lastWait()), "Press any key to return to Dail Up menu");
  }
}

TEST(FbiHack, RightPasswordInAnyCaseWinsAndShowsKudos) {
  // The working folder has to exist before the picture is written and must outlive the loop,
  // because each of the three visits loads the file again.
  testing_support::TempWorkDir folder;
  testing_support::writeScreenImage("kudos.b", 'K', 0x1E);
  platform::Cells kudos;
  kudos.fill({'K', 0x1E});
  for (const char* answer : {"pinecod7", "PINECOD7", "PineCod7"}) {
    SCOPED_TRACE(answer);
    Visit visit;
    typeAHackWithThePassword(visit, answer);
    EXPECT_EQ(sites::fbiHeadquarters(visit.game), Screen::ProgramEnd);

    // There is no fourth wait: the picture is put up after the key and the call returns at once.
    ASSERT_EQ(visit.vp.framesAtWaits.size(), 3u);
    const platform::Cells& keyWait = visit.vp.framesAtWaits[2];
    EXPECT_EQ(
        Visit::rowsAt(keyWait, 6, 7),
        (Rows{"You got it!  Wow!  You being a die-hard X-Files fan has finally paid off.", ""}));
    EXPECT_EQ(Visit::location(keyWait), "FBI Headquarters");
    EXPECT_EQ(Visit::status(keyWait), "Press any key to continue");
    // The win beeps before its repaint.
    EXPECT_EQ(visit.vp.statusAtBells, (Rows{"Choose a number and press enter"}));
    // Compares characters and attributes of the whole screen, so any cell left over from the
    // site's own text fails.
    EXPECT_TRUE(visit.console.screen.cells() == kudos) << "the screen is not the picture";
  }
}

}  // namespace
