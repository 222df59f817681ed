/*
 * Drives the dial-up menu through the game harness with typed keys, then checks the screen, the
 * tones and bells, the money and the screens visited. Choosing a site plays the dialling tunes,
 * beeps and enters the site, which charges the call. Saving and leaving do neither, and a choice
 * outside 1 to 7 is asked again. The charge itself is also tested alone, on a bare GameState. With
 * no keys left to read, a run ends as ScriptRanOut, which is the expected end in several tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "game/game_state.h"
#include "game/screens.h"
#include "tests/support/game_harness.h"

namespace {

using game::Screen;
using testing_support::GameHarness;
using testing_support::RunEnd;

TEST(DialUpMenu, ShowsItsOptionsAndAsksAtRowEighteen) {
  GameHarness h;
  h.setNewGame();

  EXPECT_EQ(h.runFrom(Screen::DialUpMenu), RunEnd::ScriptRanOut);

  EXPECT_EQ(h.game.state.location, "Dail Up Menu");
  EXPECT_EQ(h.row(24), "Choose a number and press <ENTER>");
  const std::vector<std::string> region = {
      "",
      "Select an option:",
      "",
      "  1) Dial up Eleeto Grammar School",
      "  2) Dial up Warlock's Underground BBS",
      "  3) Dial up Bank",
      "  4) Dial up FBI Headquarters",
      "  5) Dial up Joe's Computer Store",
      "",
      "  6) Save game",
      "  7) Exit game",
      "",
  };
  // The twelve lines fill rows 6 to 17, so the prompt comes directly below them at row 18.
  for (int i = 0; i < static_cast<int>(region.size()); ++i) {
    EXPECT_EQ(h.row(6 + i), region[static_cast<std::size_t>(i)]) << "row " << 6 + i;
  }
  // The prompt takes 13 columns and is followed by blanks; the cursor waits in column 16, leaving
  // two blank columns before the answer.
  EXPECT_EQ(h.text(18, 1, 16), "Choice (1-7):   ");
  EXPECT_EQ(h.device.lastCursor.row, 18);
  EXPECT_EQ(h.device.lastCursor.column, 16);
}

TEST(DialUpMenu, AsksAgainInPlaceUntilTheChoiceIsOneToSeven) {
  struct Case {
    const char* keys;
    const char* row18;
  };
  for (const Case& c : {Case{"0\r", "Choice (1-7):  0"}, Case{"8\r", "Choice (1-7):  8"},
                        Case{"-3\r", "Choice (1-7):  -3"}, Case{"32767\r", "Choice (1-7):  32767"},
                        Case{"\r", "Choice (1-7):"}}) {
    SCOPED_TRACE(c.keys);
    GameHarness h;
    h.setNewGame();
    h.type(c.keys);

    EXPECT_EQ(h.runFrom(Screen::DialUpMenu), RunEnd::ScriptRanOut);

    // A single visit shows that the question is repeated inside the menu, not by entering the
    // screen again. An empty entry counts as a wrong choice too.
    EXPECT_EQ(h.visited, std::vector<Screen>{Screen::DialUpMenu});
    EXPECT_EQ(h.row(18), c.row18);
    for (int row = 19; row <= 22; ++row) EXPECT_EQ(h.row(row), "") << "row " << row;
    EXPECT_EQ(h.device.lastCursor.row, 18);
    EXPECT_EQ(h.device.lastCursor.column, 16);
    EXPECT_TRUE(h.device.bellTimes.empty());
    EXPECT_TRUE(h.device.runs.empty());
    EXPECT_EQ(h.game.state.money, 250);
  }
}

std::vector<platform::Tone> allTones(const testing_support::VirtualPlatform& device) {
  std::vector<platform::Tone> tones;
  // Joining the runs in order makes two schedules comparable however their tones are divided into
  // runs.
  for (const auto& run : device.runs) tones.insert(tones.end(), run.tones.begin(), run.tones.end());
  return tones;
}

// When the last tone of the schedule ends, in nanoseconds.
platform::Nanos musicEnd(const testing_support::VirtualPlatform& device) {
  // Callers need at least one run on the device, because back() on an empty vector is undefined.
  const auto& last = device.runs.back();
  std::int64_t ticks = 0;
  for (const auto& tone : last.tones) ticks += tone.ticks;
  return last.start +
         ticks * platform::kPitPerTick * testing_support::kSecond / platform::kPitClock;
}

// The schedule the three dialling tunes make when played straight after
// start-up, to compare the menu's dialling with.
std::vector<platform::Tone> diallingTones() {
  // All three strings go to one player in this order, because the last sets neither tempo nor note
  // length itself and depends on what the earlier ones left.
  GameHarness reference;
  reference.run([&] {
    reference.console.music.playMusic("l12o2a+a+>a+<a+>a+<a+>a+<a+b");
    reference.console.music.playMusic("t100l32o2a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a");
    reference.console.music.playMusic("MBO3N0N0N0");
  });
  return allTones(reference.device);
}

// Each line dials its own site, which names itself on the panel.
TEST(DialUpMenu, DiallingPlaysTheThreeTunesThenBeepsThenEntersTheSite) {
  struct Case {
    int line;
    const char* location;
  };
  const std::vector<platform::Tone> expected = diallingTones();
  // Without this check, an empty reference would match a menu that played nothing.
  ASSERT_FALSE(expected.empty());
  const Case cases[] = {
      {1, "Elleeto Grammar School"}, {2, "Warlock's Underground BBS"}, {3, "Commonwealth Bank"},
      {4, "FBI Headquarters"},       {5, "Joe's Computer Store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testing_support::TempWorkDir dir;
    GameHarness h;
    h.setNewGame();
    h.type(std::to_string(c.line) + "\r");

    h.runFrom(Screen::DialUpMenu);

    // Guards the index below: the menu is entry 0 and the dialled site entry 1.
    ASSERT_GE(h.visited.size(), 2u);
    EXPECT_EQ(h.visited[1], game::siteOnLine(c.line));
    EXPECT_EQ(h.game.state.location, c.location);
    EXPECT_EQ(allTones(h.device), expected);
    ASSERT_FALSE(h.device.bellTimes.empty());
    // The first beep may not come before the last tone ends; 1000 nanoseconds are allowed for
    // rounding.
    EXPECT_GE(h.device.bellTimes[0], musicEnd(h.device) - 1000);
  }
}

// The site takes the first call's price on entry: 250 with the 9.6 Baud modem
// shows 249 on the site's own panel.
TEST(DialUpMenu, TheFirstSiteDialledShowsTheChargedMoney) {
  GameHarness h;
  h.setNewGame();
  h.type("1\r");

  EXPECT_EQ(h.runFrom(Screen::DialUpMenu), RunEnd::ScriptRanOut);

  EXPECT_EQ(h.visited, (std::vector<Screen>{Screen::DialUpMenu, game::siteOnLine(1)}));
  EXPECT_EQ(h.text(4, 8, 5), " 249 ");
}

// Saving and leaving are free and silent; the entry's line end and the empty
// line after it leave the cursor two rows below the prompt.
TEST(DialUpMenu, SaveAndExitPlayNoTuneAndNoBeep) {
  struct Case {
    const char* keys;
    Screen next;
  };
  for (const Case& c : {Case{"6\r", Screen::Save}, Case{"7\r", Screen::End}}) {
    SCOPED_TRACE(c.keys);
    GameHarness h;
    h.setNewGame();
    h.type(c.keys);
    // Starts as a value neither row expects, so a run that ends before the screen returns cannot
    // pass by chance.
    Screen next = Screen::ProgramEnd;

    // Runs the menu alone and catches the screen it names next, so neither the save screen nor the
    // ending gets to change the cursor or the money before they are checked.
    h.run([&] { next = app::runScreen(h.game, Screen::DialUpMenu); });

    EXPECT_EQ(next, c.next);
    EXPECT_TRUE(h.device.runs.empty());
    EXPECT_TRUE(h.device.bellTimes.empty());
    EXPECT_EQ(h.game.state.money, 250);
    EXPECT_EQ(h.console.screen.row(), 20);
    EXPECT_EQ(h.console.screen.column(), 1);
  }
}

TEST(DialUpMenu, ExitGoesStraightToTheTombstone) {
  GameHarness h;
  h.setNewGame();
  h.type("7\r");

  EXPECT_EQ(h.runFrom(Screen::DialUpMenu), RunEnd::ScriptRanOut);

  EXPECT_EQ(h.visited, (std::vector<Screen>{Screen::DialUpMenu, Screen::End}));
  EXPECT_EQ(h.row(13), "      \xDB   R.I.P     \xDB");
  // Leaving is no call, so the panel still shows the full 250 on the ending screen.
  EXPECT_EQ(h.text(4, 8, 5), " 250 ");
}

TEST(ChargeCall, TakesThePriceOfOneCallByModem) {
  struct Case {
    const char* modem;
    std::int16_t before;
    std::int16_t after;
  };
  // A call costs 1 with either Baud modem, 10 with ISDN and 100 otherwise. In the last row, -32768
  // less 10 is -32778, which wraps by 65536 to 32758.
  for (const Case& c : {Case{"9.6 Baud", 250, 249}, Case{"28.8 Baud", 250, 249},
                        Case{"ISDN", 250, 240}, Case{"Cable", 250, 150},
                        // Exact comparison: any other text costs the most.
                        Case{"cable", 250, 150}, Case{"isdn", 250, 150}, Case{"", 250, 150},
                        Case{"9.6 baud", 250, 150},
                        // No floor: calls are charged below 0.
                        Case{"Cable", 40, -60}, Case{"Cable", -60, -160}, Case{"9.6 Baud", 0, -1},
                        // Plain 16-bit arithmetic wraps at the bottom.
                        Case{"ISDN", -32768, 32758}}) {
    SCOPED_TRACE(std::string(c.modem) + " from " + std::to_string(c.before));
    game::GameState state;
    state.modem = c.modem;
    state.money = c.before;

    game::chargeCall(state);

    EXPECT_EQ(state.money, c.after);
    EXPECT_EQ(state.modem, c.modem);
  }
}

}  // namespace
