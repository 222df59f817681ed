/*
 * Plays typed keys into the welcome, instructions and end screens and checks what is drawn, where
 * the cursor stands and which screen follows. A test queues its keys with type(), then either runs
 * the game from a given screen and reads the visited list, or calls one screen function directly
 * and looks at its return value or the state. A run ends as ScriptRanOut when the game still wants
 * a key and none is left, and as ProgramEnd when the program finishes. Rows and columns count from
 * 1, and row() drops trailing blanks while text() keeps them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens.h"
#include "tests/support/game_harness.h"

namespace {

using game::Screen;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::RunEnd;

TEST(WelcomeScreen, FreshStartShowsEmptyValuesTheOptionsAndThePrompt) {
  GameHarness h;

  // No keys are queued, so the run stops at the first prompt and the checks below see the
  // untouched screen.
  EXPECT_EQ(h.runFrom(Screen::Welcome), RunEnd::ScriptRanOut);

  EXPECT_EQ(h.text(3, 11, 15), "Welcome Screen ");
  // Before a new game the text fields are empty and must be blank across their width; money is a
  // number and shows as 0 with a blank on either side.
  EXPECT_EQ(h.text(3, 63, 18), std::string(18, ' '));
  EXPECT_EQ(h.text(4, 8, 3), " 0 ");
  EXPECT_EQ(h.text(4, 38, 15), std::string(15, ' '));
  EXPECT_EQ(h.text(4, 60, 21), std::string(21, ' '));
  EXPECT_EQ(h.row(24), "Choose a number and press <ENTER>");
  // Rows 6 to 13. The empty strings at both ends matter too, as they require blank rows around the
  // menu.
  const std::vector<std::string> region = {
      "",
      "Select an option:",
      "",
      "  1) Start a new game",
      "  2) Restore a previously saved game",
      "  3) Read Instructions",
      "  4) EXIT Vornakester game",
      "",
  };
  for (int i = 0; i < static_cast<int>(region.size()); ++i) {
    EXPECT_EQ(h.row(6 + i), region[static_cast<std::size_t>(i)]) << "row " << 6 + i;
  }
  // The prompt text takes 13 columns and two blanks follow, so the entry starts at column 16.
  EXPECT_EQ(h.text(14, 1, 16), "Choice (1-4):   ");
  EXPECT_EQ(h.device.lastCursor.row, 14);
  EXPECT_EQ(h.device.lastCursor.column, 16);
  EXPECT_TRUE(h.device.lastCursor.visible);
}

// A wrong choice gets no message: the prompt comes back at row 14, column 1,
// over the old entry, which stays visible beyond the prompt.
TEST(WelcomeScreen, AsksAgainInPlaceUntilTheChoiceIsOneToFour) {
  struct Case {
    const char* keys;
    const char* row14;
  };
  // The last case shows the overlap: -1 fills columns 16 and 17, then the 5 typed at the second
  // prompt replaces only the minus sign, leaving 51 on the row.
  for (const Case& c : {Case{"0\r", "Choice (1-4):  0"}, Case{"5\r", "Choice (1-4):  5"},
                        Case{"-1\r", "Choice (1-4):  -1"}, Case{"\r", "Choice (1-4):"},
                        Case{"-1\r5\r", "Choice (1-4):  51"}}) {
    SCOPED_TRACE(c.keys);
    GameHarness h;
    h.type(c.keys);

    EXPECT_EQ(h.runFrom(Screen::Welcome), RunEnd::ScriptRanOut);

    // Welcome is listed once, so asking again happens inside the screen and is not a new visit.
    EXPECT_EQ(h.visited, std::vector<Screen>{Screen::Welcome});
    EXPECT_EQ(h.row(14), c.row14);
    for (int row = 15; row <= 22; ++row) EXPECT_EQ(h.row(row), "") << "row " << row;
    // Option 4 is still on row 12, which shows that the Enter did not scroll the menu.
    EXPECT_EQ(h.row(12), "  4) EXIT Vornakester game");
    EXPECT_EQ(h.device.lastCursor.row, 14);
    EXPECT_EQ(h.device.lastCursor.column, 16);
  }
}

TEST(WelcomeScreen, EachChoiceNamesItsScreen) {
  struct Case {
    const char* keys;
    Screen next;
  };
  for (const Case& c : {Case{"1\r", Screen::DialUpMenu}, Case{"2\r", Screen::Restore},
                        Case{"3\r", Screen::Instructions}, Case{"4\r", Screen::End}}) {
    SCOPED_TRACE(c.keys);
    GameHarness h;
    h.type(c.keys);
    // Starts as a value no case expects, so a screen that stops before returning fails the
    // comparison.
    Screen next = Screen::ProgramEnd;

    h.run([&] { next = game::welcomeScreen(h.game); });

    EXPECT_EQ(next, c.next);
  }
}

// A new game sets only the equipment and the money.
TEST(WelcomeScreen, NewGameSetsTheStartingValuesAndLeavesTheRest) {
  GameHarness h;
  // A marker outside the fields a new game sets; it must still be -1 at the end.
  h.game.state.cardGenerator = -1;
  h.type("1\r");

  h.run([&] { game::welcomeScreen(h.game); });

  const game::GameState& s = h.game.state;
  EXPECT_EQ(s.computer, "486 Laptop");
  EXPECT_EQ(s.money, 250);
  EXPECT_EQ(s.scrambler, "None");
  EXPECT_EQ(s.modem, "9.6 Baud");
  // The location is still the welcome screen's here, since the dial-up menu puts in its own name
  // when it is entered, as the next test shows.
  EXPECT_EQ(s.location, "Welcome Screen");
  EXPECT_EQ(s.statusPrompt, "Choose a number and press <ENTER>");
  EXPECT_EQ(s.cardGenerator, -1);
}

TEST(WelcomeScreen, NewGameShowsItsValuesOnTheDialUpMenuPanel) {
  GameHarness h;
  h.type("1\r");

  h.runFrom(Screen::Welcome);

  EXPECT_EQ(h.visited, (std::vector<Screen>{Screen::Welcome, Screen::DialUpMenu}));
  EXPECT_EQ(h.text(3, 11, 13), "Dail Up Menu ");
  EXPECT_EQ(h.text(3, 63, 11), "486 Laptop ");
  EXPECT_EQ(h.text(4, 8, 5), " 250 ");
  EXPECT_EQ(h.text(4, 38, 5), "None ");
  EXPECT_EQ(h.text(4, 60, 9), "9.6 Baud ");
}

TEST(InstructionsScreen, ShowsTheOverviewAndWaitsForAKey) {
  GameHarness h;

  EXPECT_EQ(h.runFrom(Screen::Instructions), RunEnd::ScriptRanOut);

  EXPECT_EQ(h.text(3, 11, 13), "Instructions ");
  EXPECT_EQ(h.row(24), "Press any to key to return to the Welcome Screen");
  const std::vector<std::string> region = {
      "",
      "Overview:",
      "",
      "     A friend at school asks you to hack into the school's computer",
      "to change their marks.  If you are successful in completing your first",
      "mission you must show your friends that you are still a good hacker.",
      "",
      "     You must continue performing dangerous hacking missions to",
      "prove your abilities to your friends and prove that you are the",
      "Supreme Elite Hacker.",
  };
  for (int i = 0; i < static_cast<int>(region.size()); ++i) {
    EXPECT_EQ(h.row(6 + i), region[static_cast<std::size_t>(i)]) << "row " << 6 + i;
  }
  // The ten lines above fill rows 6 to 15, so the remainder of the region must be blank.
  for (int row = 16; row <= 22; ++row) EXPECT_EQ(h.row(row), "") << "row " << row;
  EXPECT_TRUE(h.device.bellTimes.empty());
  EXPECT_FALSE(h.device.lastCursor.visible);
}

// The key that ends the wait is not taken: it is the first typed character at
// the freshly drawn welcome screen's prompt, so 4 there and then Enter picks
// the end screen.
TEST(InstructionsScreen, TheKeyThatEndsTheWaitArrivesAtTheWelcomePrompt) {
  GameHarness h;
  h.type("3\r");
  h.type("4");

  EXPECT_EQ(h.runFrom(Screen::Welcome), RunEnd::ScriptRanOut);

  EXPECT_EQ(h.visited,
            (std::vector<Screen>{Screen::Welcome, Screen::Instructions, Screen::Welcome}));
  EXPECT_EQ(h.row(7), "Select an option:");
  EXPECT_EQ(h.row(14), "Choice (1-4):  4");
  // Column 17, one past the 4 at column 16: the key was taken as typed text, not merely left on
  // the screen.
  EXPECT_EQ(h.device.lastCursor.column, 17);

  // A second harness replays the same keys from the start and adds Enter, because the first run
  // has already ended with its script used up.
  GameHarness then;
  then.type("3\r");
  then.type("4");
  then.type("\r");

  EXPECT_EQ(then.runFrom(Screen::Welcome), RunEnd::ScriptRanOut);

  EXPECT_EQ(then.visited, (std::vector<Screen>{Screen::Welcome, Screen::Instructions,
                                               Screen::Welcome, Screen::End}));
}

// Thirteen rows, with 0xDB as the solid block of code page 437. A hex escape takes in any hex
// digits that follow it, so each \xDB must be followed by something else, here a blank, an
// underscore, another escape or the closing quote.
const std::vector<std::string> kTombstone = {
    "         \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
    "        \xDB         \xDB",
    "       \xDB           \xDB",
    "      \xDB             \xDB",
    "      \xDB             \xDB",
    "      \xDB   R.I.P     \xDB",
    "      \xDB             \xDB",
    "      \xDB    An       \xDB",
    "      \xDB  Unworthy   \xDB",
    "      \xDB  Opponent   \xDB",
    "      \xDB             \xDB",
    "      \xDB             \xDB",
    "______\xDB             \xDB______________________________",
};

// Choosing 4 on a fresh welcome screen: the empty values, money 0, the stone.
TEST(EndScreen, ShowsTheTombstoneAndWaitsForAKey) {
  GameHarness h;
  h.type("4\r");

  EXPECT_EQ(h.runFrom(Screen::Welcome), RunEnd::ScriptRanOut);

  EXPECT_EQ(h.visited, (std::vector<Screen>{Screen::Welcome, Screen::End}));
  EXPECT_EQ(h.text(3, 11, 11), "End Screen ");
  EXPECT_EQ(h.text(4, 8, 3), " 0 ");
  EXPECT_EQ(h.row(24), "Press any key to end");
  EXPECT_EQ(h.row(6), "");
  EXPECT_EQ(h.row(7), "");
  // The stone covers rows 8 to 20; the rows checked around it must stay blank.
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(h.row(8 + i), kTombstone[static_cast<std::size_t>(i)]) << "row " << 8 + i;
  }
  EXPECT_EQ(h.row(21), "");
  EXPECT_EQ(h.row(22), "");
  EXPECT_EQ(h.cell(20, 7).ch, 0xDB);
  EXPECT_EQ(h.cell(20, 21).ch, 0xDB);
  // 6 underscores, a block, 13 blanks, a block and 30 underscores make 51.
  EXPECT_EQ(h.row(20).size(), 51u);
  EXPECT_TRUE(h.device.bellTimes.empty());
}

TEST(EndScreen, AKeyShowsTheDiePictureAndEndsTheProgram) {
  testing_support::TempWorkDir dir;
  // The relative name puts the picture in the temporary working folder. One letter and one
  // attribute fill the whole image, so a cell left over from the end screen would stand out below.
  testing_support::writeScreenImage("die.b", 'D', 0x1F);
  GameHarness h;
  h.type("x");

  EXPECT_EQ(h.runFrom(Screen::End), RunEnd::ProgramEnd);

  EXPECT_EQ(h.exitStatus, 0);
  EXPECT_EQ(h.visited, std::vector<Screen>{Screen::End});
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(h.cell(row, column), (platform::Cell{'D', 0x1F}))
          << "row " << row << " column " << column;
    }
  }
  // The program's end shows the picture as the last frame.
  EXPECT_EQ(h.device.lastFrame, h.console.screen.cells());
}

TEST(EndScreen, AMissingDiePictureStopsWithFileNotFound) {
  // The folder is left empty, so the end screen's key leads to a picture that cannot be found.
  testing_support::TempWorkDir dir;
  GameHarness h(HarnessOptions{.interactive = false});
  h.type("x");

  EXPECT_EQ(h.runFrom(Screen::End), RunEnd::ProgramEnd);

  EXPECT_EQ(h.exitStatus, 0);
  // ASSERT, since the next check reads the first line and must not do so on an empty list.
  ASSERT_EQ(h.device.reportLines.size(), 1u);
  // rfind with position 0 looks only at the start, so this is a prefix test; what follows the
  // module wording is left open.
  EXPECT_EQ(h.device.reportLines[0].rfind("File not found in module ", 0), 0u)
      << h.device.reportLines[0];
}

}  // namespace
