/*
 * Plays visits to the bank site with scripted keys and checks what the player sees, what it costs
 * and how many random numbers are used. Each test sets equipment and money, queues the keys, calls
 * sites::bank and then reads the screen rows and the frame of the last key wait. The entry tests
 * vary modem and scrambler; the hacking tests fix the generator flag and the random seed. Keys
 * must be queued before the call, which runs the visit to its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "sites/sites.h"
#include "tests/unit/site_fixture.h"

namespace {

using game::Screen;
using site_testing::Rows;
using site_testing::SiteTest;
using site_testing::Visit;

const std::string kConnected = "Connected to Commonwealth Bank";
const std::string kDisconnected = "Disconnected from Commonwealth Bank";

// After this seed the roll is 2 and the payout 523.
constexpr std::uint32_t kSeedForPayoutOf523 = 1542;
// After this seed the roll is 3.
constexpr std::uint32_t kSeedForFailedRoll = 0;

TEST(BankEntry, SlowModemIsRefusedWhateverTheScrambler) {
  // A slow modem with no scrambler gets this refusal and not the FBI's visit, so the modem has to
  // be checked before the scrambler.
  const struct {
    const char* modem;
    const char* scrambler;
  } cases[] = {{"9.6 Baud", "None"}, {"9.6 Baud", "Super"}, {"28.8 Baud", "Average"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.modem) + " / " + c.scrambler);
    Visit visit;
    visit.equip("486 Laptop", c.scrambler, c.modem, 250);
    visit.type("x");
    EXPECT_EQ(sites::bank(visit.game), Screen::DialUpMenu);
    EXPECT_EQ(visit.rows(6, 11),
              (Rows{kConnected, "", "Sorry, this online bank requires an ISDN connection", "",
                    kDisconnected, ""}));
    EXPECT_EQ(Visit::status(visit.lastWait()), "Press any key to return to Dial Up menu");
    // The refusal beeps after its repaint.
    EXPECT_EQ(visit.vp.statusAtBells, (Rows{"Press any key to return to Dial Up menu"}));
    // The call is charged although the bank refuses it: 250 - 1 = 249 at both modem speeds.
    EXPECT_EQ(visit.game.state.money, 249);
  }
}

TEST(BankEntry, WeakScramblerIsCaughtButTheGameGoesOn) {
  const struct {
    const char* scrambler;
    // The end of the sentence depends on the scrambler: "None" is worded as "no scrambler.", while
    // another is named with an article.
    const char* lastLine;
  } cases[] = {{"None", "no scrambler."}, {"Cruddy", "a Cruddy scrambler."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scrambler);
    Visit visit;
    visit.equip("486 Laptop", c.scrambler, "ISDN", 250);
    visit.type("x");
    EXPECT_EQ(sites::bank(visit.game), Screen::DialUpMenu);
    EXPECT_EQ(
        visit.rows(6, 17),
        (Rows{"Suddenly you hear a click.", "Agent Mulder from the FBI busts open your door.", "",
              "Unfortunately your scrambler wasn't adequate to cope with the",
              "decryption methods of the Commonwealth Bank", "", "Your hacking days are over.",
              "It serves you right for hacking in the wrong places with", c.lastLine, "",
              kDisconnected, ""}));
    const platform::Cells& keyWait = visit.lastWait();
    EXPECT_EQ(Visit::location(keyWait), "Commonwealth Bank");
    // Compared letter for letter, "Dail" included; the modem refusal's status line is a separate
    // text.
    EXPECT_EQ(Visit::status(keyWait), "Press any key to return to Dail Up menu");
    // Here the bell rings while the menu's status line is still showing, before the key wait's own
    // line is drawn. In the modem refusal the order is the other way round.
    EXPECT_EQ(visit.vp.statusAtBells, (Rows{"Choose a number and press <ENTER>"}));
    EXPECT_EQ(visit.game.state.money, 240);
  }
}

class BankTest : public SiteTest {
 protected:
  // Enough to pass both entry checks. The ISDN call costs 10, so 110 leaves a round 100 in the
  // tests that follow.
  BankTest() { equip("486 Laptop", "Average", "ISDN", 110); }
};

TEST_F(BankTest, GoodEquipmentGetsTheMenu) {
  type("2\r");
  EXPECT_EQ(sites::bank(game), Screen::DialUpMenu);
  EXPECT_EQ(rows(6, 12), (Rows{kConnected, "", "  1) Hack some Credit Card numbers now!", "",
                               "  2) Hang up", "", "Choice (1-2):  2"}));
  EXPECT_EQ(location(lastWait()), "Commonwealth Bank");
  EXPECT_EQ(bells(), 1u);
}

TEST(BankHack, WithoutTheGeneratorNothingIsDrawn) {
  // None of these values counts as owning the generator, not even the non-zero 1 and -2; the tests
  // that get through to the roll set -1.
  for (std::int16_t flag : {std::int16_t{1}, std::int16_t{0}, std::int16_t{-2}}) {
    SCOPED_TRACE(flag);
    Visit visit;
    visit.equip("486 Laptop", "Super", "Cable", 250);
    visit.game.state.cardGenerator = flag;
    const std::uint32_t seed = visit.console.random.seed();
    visit.type("1\r");
    visit.type("x");
    EXPECT_EQ(sites::bank(visit.game), Screen::DialUpMenu);
    EXPECT_EQ(visit.rows(6, 10),
              (Rows{"Sorry but you can't hack the Bank without a Credit card generator.",
                    "Try hacking Warlock's Underground BBS", "", kDisconnected, ""}));
    EXPECT_EQ(Visit::location(visit.lastWait()), "Commonwealth Bank");
    // An unchanged seed shows that no random number was drawn, so this visit does not shift the
    // random events that come after it.
    EXPECT_EQ(visit.console.random.seed(), seed);
    // The cable call costs 100, hence 250 - 100.
    EXPECT_EQ(visit.game.state.money, 150);
  }
}

TEST(BankHack, SuccessfulRollPaysOut) {
  const struct {
    std::int16_t moneyBefore;  // before the call's charge of 10
    const char* balanceLine;
    const char* panelMoney;
  } cases[] = {
      {110, "You now have  623 dollars on hand.", "623"},
      {-990, "You now have -477 dollars on hand.", "-477"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moneyBefore);
    Visit visit;
    visit.equip("486 Laptop", "Average", "ISDN", c.moneyBefore);
    visit.game.state.cardGenerator = -1;
    visit.console.random.setSeed(kSeedForPayoutOf523);
    // Confirms that the seed still leads to a successful roll, so a change in the generator stops
    // the test here and not at a puzzling screen mismatch.
    ASSERT_EQ(visit.nextDraw(3, 1), 2);
    // A copy is moved on two steps, one for the roll and one for the payout. Equal seeds at the
    // end show that the bank drew exactly that often.
    console::RandomSource afterTwoDraws = visit.console.random;
    afterTwoDraws.nextRandom();
    afterTwoDraws.nextRandom();
    visit.type("1\r");
    visit.type("x");
    EXPECT_EQ(sites::bank(visit.game), Screen::DialUpMenu);
    EXPECT_EQ(visit.rows(6, 12), (Rows{"Well done the credit card frauding worked.",
                                       "You managed to leech out  523 dollars.", "", c.balanceLine,
                                       "", kDisconnected, ""}));
    const platform::Cells& keyWait = visit.lastWait();
    EXPECT_EQ(Visit::location(keyWait), "Commonwealth Bank - Hacking");
    EXPECT_EQ(Visit::money(keyWait), c.panelMoney);
    EXPECT_EQ(visit.console.random.seed(), afterTwoDraws.seed());
  }
}

// The payout is drawn even when the roll fails, so the random sequence moves on by the same two
// steps whatever the outcome.
TEST_F(BankTest, FailedRollPaysNothingButTakesBothDraws) {
  game.state.cardGenerator = -1;
  console.random.setSeed(kSeedForFailedRoll);
  ASSERT_NE(nextDraw(3, 1), 2);
  console::RandomSource afterTwoDraws = console.random;
  afterTwoDraws.nextRandom();
  afterTwoDraws.nextRandom();
  type("1\r");
  type("x");
  EXPECT_EQ(sites::bank(game), Screen::DialUpMenu);
  EXPECT_EQ(rows(6, 10), (Rows{"Too bad, your credit card number proved to be invalid.",
                               "You didn't manage to leech out any cash.", "", kDisconnected, ""}));
  EXPECT_EQ(location(lastWait()), "Commonwealth Bank - Hacking");
  // The failed attempt costs no more than the call: 110 - 10.
  EXPECT_EQ(game.state.money, 100);
  EXPECT_EQ(console.random.seed(), afterTwoDraws.seed());
}

// The flag the underground BBS sets is the one the bank accepts.
TEST_F(BankTest, HackedBbsOpensTheBank) {
  // The code is worked out before the BBS draws it, from the same generator state, so that it can
  // be typed as the right answer.
  const std::int16_t code = nextDraw(900, 101);
  type("1\r");
  type(std::to_string(code) + "\r");
  type("x");
  ASSERT_EQ(sites::undergroundBbs(game), Screen::DialUpMenu);
  console.keys.clear();  // the key that left the BBS belongs to the dial-up menu

  // The BBS visit has moved the generator on, so the seed is set again to make the roll and payout
  // known.
  console.random.setSeed(kSeedForPayoutOf523);
  type("1\r");
  type("x");
  sites::bank(game);
  EXPECT_EQ(row(6), "Well done the credit card frauding worked.");
  // Two calls at 10 each, one to the BBS and one to the bank, then the payout: 613.
  EXPECT_EQ(game.state.money, 110 - 10 - 10 + 523);
}

}  // namespace
