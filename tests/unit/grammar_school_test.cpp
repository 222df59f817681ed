/*
 * Plays the school's guessing game with scripted answers and checks text, money and the keys left
 * over. The player has seven tries at a random code; a rejected guess costs no try, and before the
 * last try the game offers to bail. Tests fix the code by seeding the generator or foretell it
 * from the next draw, and both must happen before the site runs. A win adds 15 to the balance of
 * 249 seen at the menu, while bailing, losing and hanging up leave it alone.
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

// Rows holds std::string, and a string_view does not convert to that implicitly, hence the
// explicit conversions below.
constexpr std::string_view kDisconnected = "Disconnected from Eleeto Grammar School";

// Six wrong guesses of a code that is none of 1 to 6.
void guessOneToSix(Visit& visit) {
  // After the sixth wrong guess the next line typed answers the bail question, not the guess
  // prompt, so callers must script that answer first.
  for (int guess = 1; guess <= 6; ++guess) visit.type(std::to_string(guess) + "\r");
}

using GrammarSchoolTest = SiteTest;

TEST_F(GrammarSchoolTest, HangingUpBeepsAndGoesBackAtOnce) {
  type("2\r");
  EXPECT_EQ(sites::grammarSchool(game), Screen::DialUpMenu);

  ASSERT_EQ(vp.framesAtWaits.size(), 1u);  // the menu prompt, and no key wait after it
  const platform::Cells& menu = vp.framesAtWaits[0];
  EXPECT_EQ(location(menu), "Elleeto Grammar School");
  EXPECT_EQ(money(menu), "249");
  EXPECT_EQ(status(menu), "Choose a number and press <ENTER>");
  EXPECT_EQ(rowsAt(menu, 6, 12),
            (Rows{"Connected to Eleeto Grammar School", "", "  1) Hack student records", "",
                  "  2) Hang up", "", "Choice (1-2):"}));
  EXPECT_EQ(bells(), 1u);
  EXPECT_EQ(rows(13, 22), Rows(10, ""));  // no disconnected line
  EXPECT_EQ(game.state.money, 249);
}

TEST_F(GrammarSchoolTest, ChoicesOutOfRangeAreAskedAgainAtRow12) {
  // Four rejected lines and the final hang-up make five waits. The cursor stands at column 16 each
  // time, two blanks after the 13 characters of the prompt, so asking again reuses the same spot
  // and does not scroll the menu.
  for (const char* answer : {"0\r", "3\r", "-1\r", "\r", "2\r"}) type(answer);
  EXPECT_EQ(sites::grammarSchool(game), Screen::DialUpMenu);

  ASSERT_EQ(vp.cursorsAtWaits.size(), 5u);
  for (const platform::CursorView& cursor : vp.cursorsAtWaits) {
    EXPECT_EQ(cursor.row, 12);
    EXPECT_EQ(cursor.column, 16);
  }
  EXPECT_EQ(rows(13, 22), Rows(10, ""));  // no message
}

TEST_F(GrammarSchoolTest, RightFirstGuessPaysFifteenDollars) {
  // nextDraw tells the coming code without using it up, so the site still draws the same number
  // afterwards.
  const std::int16_t code = nextDraw(100, 1);
  type("1\r");
  type(std::to_string(code) + "\r");
  type("3");  // the key that ends the wait
  EXPECT_EQ(sites::grammarSchool(game), Screen::DialUpMenu);

  ASSERT_EQ(vp.framesAtWaits.size(), 3u);
  const platform::Cells& firstGuess = vp.framesAtWaits[1];
  EXPECT_EQ(location(firstGuess), "Eleeto Grammar School - Student Records");
  EXPECT_EQ(status(firstGuess), "Choose a number and press <ENTER>");
  EXPECT_EQ(rowsAt(firstGuess, 6, 11),
            (Rows{"You must hack the student code.", "", "You have 7 tries.", "",
                  "Hack the code (1-100):", ""}));

  const platform::Cells& keyWait = vp.framesAtWaits[2];
  EXPECT_EQ(rowsAt(keyWait, 6, 12),
            (Rows{"Well done, you hacked it in  1 tries!", "",
                  "You continue to hack and change one of your friend's marks.",
                  "Your friend is so pleased that he pays you 15 dollars!", "",
                  std::string(kDisconnected), ""}));
  EXPECT_EQ(location(keyWait), "Eleeto Grammar School - Student Records");
  EXPECT_EQ(status(keyWait), "Press any key to return to Dail Up menu");
  // The reward is already on the panel while the player is asked for a key: 249 + 15 = 264.
  EXPECT_EQ(money(keyWait), "264");
  EXPECT_EQ(game.state.money, 264);
  // The leave sequence beeps before its repaint.
  EXPECT_EQ(vp.statusAtBells, (Rows{"Choose a number and press <ENTER>"}));
  // The key stays queued for the dial-up menu's prompt.
  EXPECT_EQ(console.keys.keys(), std::deque{platform::characterKey('3')});
}

// Rejected guesses print the rejection line and use no try; 0 (the empty
// answer) and 101 are accepted.
TEST_F(GrammarSchoolTest, HintsRejectionsAndScrolling) {
  console.random.setSeed(0);
  ASSERT_EQ(nextDraw(100, 1), 77);
  type("1\r");
  // Against 77, -1 and 102 are rejected, the empty line counts as 0 (HIGHER, try 1), 101 is LOWER
  // (try 2), 50 is try 3 and 77 wins on try 4.
  for (const char* guess : {"-1\r", "102\r", "\r", "101\r", "50\r", "77\r"}) type(guess);
  type("x");
  EXPECT_EQ(sites::grammarSchool(game), Screen::DialUpMenu);

  // One menu wait, six guess prompts and the final key wait make eight, with the menu at index 0.
  ASSERT_EQ(vp.framesAtWaits.size(), 8u);
  // The fifth guess prompt: the region has scrolled by two rows.
  EXPECT_EQ(rowsAt(vp.framesAtWaits[5], 6, 22),
            (Rows{"You have 7 tries.", "", "Hack the code (1-100):-1",
                  "Hey Hacker!  A number from 1 to 100!", "", "Hack the code (1-100):102",
                  "Hey Hacker!  A number from 1 to 100!", "", "Hack the code (1-100):", "Tries  1",
                  "HIGHER.", "", "Hack the code (1-100):101", "Tries  2", "LOWER.", "",
                  "Hack the code (1-100):"}));
  EXPECT_EQ(row(6), "Well done, you hacked it in  4 tries!");
  EXPECT_EQ(game.state.money, 264);
}

TEST_F(GrammarSchoolTest, CodeOf101CanBeDrawnAndGuessed) {
  console.random.setSeed(site_testing::kSeedBeforeLargestDraw);
  // The draw is rounded, not cut, so it can pass 100: a random value of 0.996 gives 0.996 * 100 +
  // 1 = 100.6, which becomes 101. The site must accept 101 as a guess, or this code could not be
  // hacked.
  ASSERT_EQ(nextDraw(100, 1), 101);
  type("1\r");
  type("101\r");
  type("x");
  sites::grammarSchool(game);
  EXPECT_EQ(row(6), "Well done, you hacked it in  1 tries!");
}

TEST_F(GrammarSchoolTest, SevenWrongGuessesRunOutOfTries) {
  console.random.setSeed(0);  // code 77
  type("1\r");
  guessOneToSix(*this);
  // Declines the bail, which makes the 7 below the seventh and last guess.
  type("n\r");
  type("7\r");
  type("x");
  EXPECT_EQ(sites::grammarSchool(game), Screen::DialUpMenu);

  EXPECT_EQ(rows(6, 10),
            (Rows{"You have no more tries left and you didn't hack it.",
                  "Luckily, you weren't caught.", "", std::string(kDisconnected), ""}));
  EXPECT_EQ(money(lastWait()), "249");
  EXPECT_EQ(status(lastWait()), "Press any key to return to Dail Up menu");
}

TEST_F(GrammarSchoolTest, RightSeventhGuessWins) {
  console.random.setSeed(0);  // code 77
  type("1\r");
  guessOneToSix(*this);
  type("\r");  // an empty answer does not bail
  type("77\r");
  type("x");
  sites::grammarSchool(game);
  EXPECT_EQ(row(6), "Well done, you hacked it in  7 tries!");
  EXPECT_EQ(game.state.money, 264);
}

TEST(GrammarSchoolBail, OnlyYInEitherCaseBails) {
  // The whole answer must be the single letter, so yes does not bail although it starts with y.
  const struct {
    const char* answer;
    bool bails;
  } cases[] = {{"y", true}, {"Y", true}, {"yes", false}, {"n", false}, {"", false}};
  for (const auto& c : cases) {
    // A new Visit for each case gives a fresh balance, screen and key queue, so one outcome cannot
    // leak into the next.
    Visit visit;
    visit.console.random.setSeed(0);  // code 77
    visit.type("1\r");
    guessOneToSix(visit);
    visit.type(std::string(c.answer) + "\r");
    // Only a declined bail reaches a seventh guess; a bail goes straight to the leave sequence, so
    // its script has no 77.
    if (!c.bails) visit.type("77\r");
    visit.type("x");
    EXPECT_EQ(sites::grammarSchool(visit.game), Screen::DialUpMenu) << c.answer;
    // A bail does not clear the region as a win or a loss does: its text follows the last hint, so
    // the rows to check are at the bottom.
    if (c.bails) {
      // One blank line after the answer, one from the leave sequence.
      EXPECT_EQ(visit.rows(15, 22), (Rows{"HIGHER.", "", "You have only one try left.",
                                          "Do you want to bail? (Y/N)" + std::string(c.answer), "",
                                          "", std::string(kDisconnected), ""}))
          << c.answer;
      EXPECT_EQ(visit.game.state.money, 249) << c.answer;
    } else {
      EXPECT_EQ(visit.row(6), "Well done, you hacked it in  7 tries!") << c.answer;
    }
  }
}

TEST_F(GrammarSchoolTest, DeclinedBailAndRejectedGuessAskAgain) {
  console.random.setSeed(0);  // code 77
  type("1\r");
  guessOneToSix(*this);
  type("n\r");
  // 102 is out of range and uses no try, so one try is still left and the bail question comes
  // again before another guess prompt. The Y then ends the visit.
  type("102\r");
  type("Y\r");
  type("x");
  EXPECT_EQ(sites::grammarSchool(game), Screen::DialUpMenu);
  EXPECT_EQ(rows(12, 22),
            (Rows{"Do you want to bail? (Y/N)n", "", "Hack the code (1-100):102",
                  "Hey Hacker!  A number from 1 to 100!", "", "You have only one try left.",
                  "Do you want to bail? (Y/N)Y", "", "", std::string(kDisconnected), ""}));
}

// The whole road from the dial-up menu and back, in the game's own flow.
TEST(GrammarSchoolJourney, NewGameDialsTheSchoolAndEarnsFifteen) {
  testing_support::GameHarness h;
  h.setNewGame();
  // Draws from a copy so that the game's own generator stays put and yields the same number when
  // the site asks. The copy is taken after setNewGame, from the state the game will play with. A
  // random value of 0.5 gives the code 0.5 * 100 + 1 = 51.
  console::RandomSource copy = h.console.random;
  const std::int16_t code = console::roundToInt16(copy.nextRandom() * 100.0 + 1);
  // The first 1 picks the line at the dial-up menu, the second picks hacking at the school.
  h.type("1\r");
  h.type("1\r");
  h.type(std::to_string(code) + "\r");
  h.type("4");  // ends the leave sequence's wait and is typed at the menu
  // The 4 has no Enter after it, so the menu is still waiting for the rest of the answer when the
  // script is used up.
  EXPECT_EQ(h.runFrom(Screen::DialUpMenu), testing_support::RunEnd::ScriptRanOut);

  EXPECT_EQ(h.visited, (std::vector{Screen::DialUpMenu, game::siteOnLine(1), Screen::DialUpMenu}));
  EXPECT_EQ(h.game.state.money, 264);
  EXPECT_EQ(h.text(4, 8, 5), " 264 ");
  EXPECT_EQ(h.row(18), "Choice (1-7):  4");
}

}  // namespace
