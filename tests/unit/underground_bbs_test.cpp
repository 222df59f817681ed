/*
 * Plays the Underground BBS screen from connection to exit with scripted keystrokes and checks the
 * text drawn, the money left, the bells and the screen returned. The keys are queued before
 * sites::undergroundBbs is called, because that call only returns when the visit is over; the
 * tests then read the frames captured wherever the game waited for input. The first test covers
 * admission by modem and scrambler. The others start with equipment that gets in and play the
 * number-guessing hack, with the secret code read ahead or fixed by a seed.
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

const std::string kConnected = "Connected to Warlock's Underground BBS";
const std::string kDisconnected = "Disconnected from Warlock's Underground BBS";
const std::string kPrompt = "Hack the code (100-1000):";

// The order shows in the 9.6 Baud row without a scrambler: it ends in a refusal, not an arrest.
// Connecting costs money whatever the outcome, and the price depends on the modem: from 250, 1
// goes for 9.6 or 28.8 Baud, 10 for ISDN and 100 for Cable.
TEST(UndergroundBbsEntry, ModemIsCheckedBeforeScrambler) {
  enum Outcome { Refused, Caught, Offered };
  const struct {
    const char* modem;
    const char* scrambler;
    Outcome outcome;
    int moneyAfterCharge;
  } cases[] = {
      {"9.6 Baud", "None", Refused, 249}, {"9.6 Baud", "Super", Refused, 249},
      {"28.8 Baud", "None", Caught, 249}, {"ISDN", "None", Caught, 240},
      {"Cable", "None", Caught, 150},     {"28.8 Baud", "Cruddy", Offered, 249},
      {"Cable", "Super", Offered, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.modem) + " / " + c.scrambler);
    // A new visit for each row keeps money, queued keys and captured frames from carrying over to
    // the next one.
    Visit visit;
    visit.equip("486 Laptop", c.scrambler, c.modem, 250);
    // Only an admitted caller sees the menu, where 2 hangs up; the other outcomes wait for a
    // single key.
    visit.type(c.outcome == Offered ? "2\r" : "x");
    Screen next = sites::undergroundBbs(visit.game);
    const platform::Cells& frame = visit.lastWait();
    EXPECT_EQ(Visit::location(frame), "Warlock's Underground BBS");
    EXPECT_EQ(visit.game.state.money, c.moneyAfterCharge);
    switch (c.outcome) {
      case Refused:
        EXPECT_EQ(next, Screen::DialUpMenu);
        EXPECT_EQ(visit.rows(6, 11),
                  (Rows{kConnected, "",
                        "Sorry, modems with speeds under 28.8 baud are not supported by this BBS",
                        "", kDisconnected, ""}));
        EXPECT_EQ(Visit::status(frame), "Press any key to return to Dail Up menu");
        // One bell, rung while the status line still held the number prompt, before the
        // press-any-key text took its place.
        EXPECT_EQ(visit.vp.statusAtBells, (Rows{"Choose a number and press <ENTER>"}));
        break;
      case Caught:
        EXPECT_EQ(next, Screen::End);
        EXPECT_EQ(
            visit.rows(6, 15),
            (Rows{"Suddenly you hear a click.", "Agent Mulder from the FBI busts open your door.",
                  "", "Unfortunately your lack of a scrambler wasn't adequate to cope with the",
                  "amateur tracing methods of Warlock's Underground BBS.", "",
                  "Your hacking days are over.",
                  "It serves you right for hacking in the wrong places with no Scrambler.", "",
                  ""}));
        EXPECT_EQ(Visit::status(frame), "Press any key to continue");
        EXPECT_EQ(visit.vp.statusAtBells, (Rows{"Choose a number and press <ENTER>"}));
        break;
      case Offered:
        EXPECT_EQ(next, Screen::DialUpMenu);
        EXPECT_EQ(visit.rows(6, 12), (Rows{kConnected, "", "  1) Hack this hole", "",
                                           "  2) Hang up", "", "Choice (1-2):  2"}));
        EXPECT_EQ(visit.bells(), 1u);
        break;
    }
  }
}

class UndergroundBbsTest : public SiteTest {
 protected:
  UndergroundBbsTest() { equip("486 Laptop", "Cruddy", "28.8 Baud", 250); }
};

TEST_F(UndergroundBbsTest, HackGivesTheCardGeneratorAndNoMoney) {
  // Reads the code the site is about to draw, so it has to come before the call; the first guess
  // is then right whatever the seed.
  const std::int16_t code = nextDraw(900, 101);
  type("1\r");
  type(std::to_string(code) + "\r");
  type("x");
  EXPECT_EQ(sites::undergroundBbs(game), Screen::DialUpMenu);

  // Wait 0 is the menu, so wait 1 is the first guess prompt, before any answer has scrolled the
  // text.
  const platform::Cells& firstGuess = vp.framesAtWaits.at(1);
  EXPECT_EQ(location(firstGuess), "Warlock's Underground BBS - Hacking");
  EXPECT_EQ(rowsAt(firstGuess, 6, 11),
            (Rows{"You must hack the BBS code number.", "It is between 100 and 1000.", "",
                  "You have 8 tries.", "", kPrompt}));
  EXPECT_EQ(rows(6, 15),
            (Rows{"Well done, you hacked it in  1 tries!", "",
                  "You continue to hack and display your hacking abilities to the BBS",
                  "The members are so pleased that they give a credit-card generating program",
                  "and the password which enables you to get money from the bank!", "",
                  "So what are you waiting for! HACK THE BANK, NOW!", "", kDisconnected, ""}));
  // Success sets the flag to -1; the failed hack in the last test leaves it at 1. The money is
  // down only by the connection charge of 1.
  EXPECT_EQ(game.state.cardGenerator, -1);
  EXPECT_EQ(game.state.money, 249);
  EXPECT_EQ(status(lastWait()), "Press any key to return to Dail Up menu");
}

// 98 and 1002 are rejected; 99, 100 and 1001 are accepted.
TEST_F(UndergroundBbsTest, GuessBounds) {
  console.random.setSeed(0);
  ASSERT_EQ(nextDraw(900, 101), 789);
  type("1\r");
  for (const char* guess : {"98\r", "99\r", "100\r", "1002\r", "1001\r", "789\r"}) type(guess);
  type("x");
  sites::undergroundBbs(game);

  // One wait for the menu, six for the guesses and one for the closing key.
  ASSERT_EQ(vp.framesAtWaits.size(), 8u);
  // Wait 5 is the prompt for 1001, so it shows the four guesses before it. The rejected 98 and
  // 1002 use up no try: 100 is try 2 although it was typed third.
  EXPECT_EQ(
      rowsAt(vp.framesAtWaits[5], 6, 22),
      (Rows{"You have 8 tries.", "", kPrompt + "98", "Hey Hacker!  A number from 100 to 1000!", "",
            kPrompt + "99", "Tries  1", "HIGHER.", "", kPrompt + "100", "Tries  2", "HIGHER.", "",
            kPrompt + "1002", "Hey Hacker!  A number from 100 to 1000!", "", kPrompt}));
  EXPECT_EQ(rowsAt(vp.framesAtWaits[6], 18, 22),
            (Rows{kPrompt + "1001", "Tries  3", "LOWER.", "", kPrompt}));
  // 99, 100, 1001 and 789 count, which makes four.
  EXPECT_EQ(row(6), "Well done, you hacked it in  4 tries!");
}

// The largest code is one above the 1000 the prompt announces, so the input check has to let 1001
// through or this game could not be won.
TEST_F(UndergroundBbsTest, CodeOf1001CanBeDrawnAndGuessed) {
  console.random.setSeed(site_testing::kSeedBeforeLargestDraw);
  ASSERT_EQ(nextDraw(900, 101), 1001);
  type("1\r");
  type("1001\r");
  type("x");
  sites::undergroundBbs(game);
  EXPECT_EQ(row(6), "Well done, you hacked it in  1 tries!");
  EXPECT_EQ(game.state.cardGenerator, -1);
}

TEST_F(UndergroundBbsTest, BailComesAtSevenTriesAndTheEighthWrongGuessEnds) {
  console.random.setSeed(0);  // code 789
  type("1\r");
  // Seven different wrong guesses, all below 789 and all within the accepted range, so each one
  // costs a try.
  for (int guess = 100; guess <= 106; ++guess) type(std::to_string(guess) + "\r");
  type("n\r");
  type("107\r");
  type("x");
  EXPECT_EQ(sites::undergroundBbs(game), Screen::DialUpMenu);

  // Menu, seven guesses, the bail question, the eighth guess and the closing key: 1 + 7 + 1 + 1 +
  // 1 = 11.
  ASSERT_EQ(vp.framesAtWaits.size(), 11u);
  EXPECT_EQ(textAt(vp.framesAtWaits[7], 22), kPrompt);  // the seventh guess
  EXPECT_EQ(rowsAt(vp.framesAtWaits[8], 21, 22),
            (Rows{"You have only one try left.", "Do you want to bail? (Y/N)"}));
  EXPECT_EQ(rows(6, 9), (Rows{"You have no more tries left and you didn't hack it.",
                              "Luckily, you weren't caught.", "", kDisconnected}));
  EXPECT_EQ(game.state.cardGenerator, 1);
}

}  // namespace
