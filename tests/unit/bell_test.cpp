#include "console/bell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/note_queue.h"
#include "game/screens.h"
#include "tests/support/game_harness.h"
#include "tests/support/virtual_platform.h"

namespace {

using platform::Key;
using platform::KeyKind;
using testing_support::GameHarness;
using testing_support::RunEnd;
using testing_support::VirtualPlatform;

const platform::Nanos kBellLength = console::tickNanos(platform::kBellTicks);

std::string rowOf(const platform::Cells& frame, int row) {
  std::string text;
  for (int column = 1; column <= platform::kColumns; ++column) {
    text += static_cast<char>(
        frame[static_cast<std::size_t>((row - 1) * platform::kColumns + column - 1)].ch);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class BellTest : public testing::Test {
 protected:
  BellTest() { console.screen.setPrintRegion(6, 22); }

  VirtualPlatform machine;
  platform::Platform seam = machine.platform();
  console::Console console{seam, machine.storage};
};

// A beep shows the screen as it stands, then rings; the screen itself is left
// alone. Every beep rings, each after what was drawn before it.
TEST_F(BellTest, EveryBeepRingsAfterTheFrameDrawnBeforeIt) {
  console.screen.printText("abc", false);
  auto before = console.screen.cells();
  console.bell.beep();
  EXPECT_EQ(machine.presents, 1);
  EXPECT_EQ(console.screen.cells(), before);
  EXPECT_EQ(console.screen.row(), 6);
  EXPECT_EQ(console.screen.column(), 4);
  EXPECT_EQ(console.screen.attribute(), 7);

  console.bell.beep();
  console.screen.printText("def", false);
  console.bell.beep();

  ASSERT_EQ(machine.bellFrames.size(), 3u);
  EXPECT_EQ(machine.bellFrames[0], before);
  EXPECT_EQ(machine.bellFrames[1], before);
  EXPECT_EQ(rowOf(machine.bellFrames[2], 6), "abcdef");
  EXPECT_EQ(machine.bellTimes, (std::vector<platform::Nanos>{0, 0, 0}));
}

// Bells with nothing drawn between them merge once four are still to end;
// after something new is drawn the bell waits for room instead, so that it is
// heard after that picture. Each bell lasts a quarter of a second, the next
// starting when it ends.
TEST_F(BellTest, AtMostFourBellsAreEverStillToEnd) {
  for (int k = 0; k < 1000; ++k) console.bell.beep();
  EXPECT_EQ(machine.bellTimes, (std::vector<platform::Nanos>(4, 0)));

  // Three have ended: room for three more, the fourth merges again.
  console.keyWait.wait(3 * kBellLength);
  for (int k = 0; k < 10; ++k) console.bell.beep();
  EXPECT_EQ(machine.bellTimes.size(), 7u);

  // A new picture: its bell waits until the oldest one has ended.
  console.screen.printText("x", false);
  console.bell.beep();
  ASSERT_EQ(machine.bellTimes.size(), 8u);
  EXPECT_EQ(machine.bellTimes.back(), 4 * kBellLength);
  EXPECT_EQ(rowOf(machine.bellFrames.back(), 6), "x");

  // Once all have ended a bell rings at once.
  console.keyWait.wait(100 * kBellLength);
  console.bell.beep();
  EXPECT_EQ(machine.bellTimes.back(), 100 * kBellLength);
}

// The line editor's refusals: a pasted flood of them rings four bells, and
// keys pressed apart each ring their own.
TEST_F(BellTest, AFloodOfRefusedKeysRingsFourBellsAndTheEntryGoesOn) {
  std::vector<Key> flood(100000, Key{KeyKind::Up, 0});
  flood.push_back(platform::characterKey('7'));
  machine.pressAt(0, flood);
  machine.pressAt(5 * testing_support::kSecond, {Key{KeyKind::Down, 0}});
  machine.pressAt(6 * testing_support::kSecond, testing_support::keysOf("\r"));
  EXPECT_EQ(console.input.readLine("> "), "7");
  EXPECT_EQ(machine.bellTimes,
            (std::vector<platform::Nanos>{0, 0, 0, 0, 5 * testing_support::kSecond}));
}

// The screen the key wait answers is shown before the bell waits for music
// still playing; a key pressed from then on ends the wait, and one pressed
// before stays typed ahead.
TEST_F(BellTest, AKeyWaitStartedBeforeTheBellIsAnsweredDuringItsWaitForTheMusic) {
  console.music.playMusic("MBL4C");  // 300 ticks, about half a second
  machine.typeAt(0, "a");
  machine.typeAt(100'000'000, "b");
  console.screen.printText("Done", false);
  console.keyWait.startKeyWait();
  console.bell.beep();
  console.keyWait.waitForKey();
  EXPECT_EQ(rowOf(machine.lastFrame, 6), "Done");
  EXPECT_EQ(machine.bellTimes.size(), 1u);
  EXPECT_EQ(machine.now(), machine.bellTimes[0]);
  EXPECT_EQ(console.keys.keys().size(), 2u);

  // Without the start the wait needs a key of its own.
  machine.typeAt(machine.now() + 1, "c");
  console.keyWait.waitForKey();
  EXPECT_EQ(console.keys.keys().size(), 3u);
}

// The beeps of whole screens, each after the frame the player saw: the status
// row and one row of the print region of that frame.
struct HeardBell {
  std::string status;
  int row;
  std::string text;
};

struct BellCase {
  const char* name;
  const char* modem;
  const char* scrambler;
  std::vector<std::vector<Key>> batches;  // one a wait, from the dial-up menu on
  std::vector<HeardBell> bells;
};

std::vector<Key> typed(std::string_view text, std::vector<Key> more = {}) {
  std::vector<Key> keys = testing_support::keysOf(text);
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST(BellsOfTheGame, EachBeepIsHeardAfterTheFrameBeforeIt) {
  const std::string kMenu = "Choose a number and press <ENTER>";
  const std::string kFbiMenu = "Choose a number and press enter";
  const std::string kDial = "Press any key to return to Dial Up menu";
  const Key kUp{KeyKind::Up, 0};
  const Key kDown{KeyKind::Down, 0};
  auto dialled = [&](char site) {
    return HeardBell{kMenu, 18, std::string("Choice (1-7):  ") + site};
  };
  const std::vector<BellCase> cases = {
      {"BBS refusal",
       "9.6 Baud",
       "None",
       {typed("2\r")},
       {dialled('2'), {kMenu, 10, "Disconnected from Warlock's Underground BBS"}}},
      {"BBS bust",
       "28.8 Baud",
       "None",
       {typed("2\r")},
       {dialled('2'),
        {kMenu, 13, "It serves you right for hacking in the wrong places with no Scrambler."}}},
      {"bank refusal",
       "9.6 Baud",
       "Super",
       {typed("3\r")},
       {dialled('3'), {kDial, 10, "Disconnected from Commonwealth Bank"}}},
      {"bank bust",
       "ISDN",
       "None",
       {typed("3\r")},
       {dialled('3'), {kMenu, 16, "Disconnected from Commonwealth Bank"}}},
      {"FBI refusal",
       "ISDN",
       "Super",
       {typed("4\r")},
       {dialled('4'), {kDial, 10, "Disconnected from FBI Headquarters"}}},
      {"FBI bust",
       "Cable",
       "Average",
       {typed("4\r")},
       {dialled('4'), {kFbiMenu, 15, "Disconnected from FBI Headquarters"}}},
      {"Up, Down, Up in one read",
       "9.6 Baud",
       "None",
       {{kUp, kDown, kUp}},
       {{kMenu, 18, "Choice (1-7):"}, {kMenu, 18, "Choice (1-7):"}, {kMenu, 18, "Choice (1-7):"}}},
      {"the 256th to 258th characters together",
       "9.6 Baud",
       "None",
       {typed(std::string(255, '1')), typed("111")},
       {{kMenu, 18, "Choice (1-7):  " + std::string(65, '1')},
        {kMenu, 18, "Choice (1-7):  " + std::string(65, '1')},
        {kMenu, 18, "Choice (1-7):  " + std::string(65, '1')}}},
      {"hang-up at the school with Up typed ahead",
       "9.6 Baud",
       "None",
       {typed("1\r"), typed("2\r", {kUp})},
       {dialled('1'), {kMenu, 12, "Choice (1-2):  2"}, {kMenu, 18, "Choice (1-7):"}}},
      {"hang-up at the store with Up typed ahead",
       "9.6 Baud",
       "None",
       {typed("5\r"), typed("5\r", {kUp})},
       {dialled('5'), {kMenu, 15, "Choice (1-5):  5"}, {kMenu, 18, "Choice (1-7):"}}},
  };
  for (const BellCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    h.setNewGame();
    h.game.state.modem = c.modem;
    h.game.state.scrambler = c.scrambler;
    for (const auto& batch : c.batches) h.device.pressWhenIdle(batch);
    EXPECT_EQ(h.runFrom(game::Screen::DialUpMenu), RunEnd::ScriptRanOut);
    ASSERT_EQ(h.device.bellFrames.size(), c.bells.size()) << h.dump();
    for (std::size_t k = 0; k < c.bells.size(); ++k) {
      SCOPED_TRACE("bell " + std::to_string(k + 1));
      EXPECT_EQ(rowOf(h.device.bellFrames[k], 24), c.bells[k].status);
      EXPECT_EQ(rowOf(h.device.bellFrames[k], c.bells[k].row), c.bells[k].text);
    }
  }
}

// At the BBS the slowest modem is turned away at once: the site's beep comes
// while the dial's still sounds, and starts exactly as that one ends, which
// is the start the front end is given to play it at.
TEST(BellsOfTheGame, TheBbsRefusalsBellStartsAsTheDialsEnds) {
  GameHarness h;
  h.setNewGame();
  h.device.pressWhenIdle(typed("2\r"));
  EXPECT_EQ(h.runFrom(game::Screen::DialUpMenu), RunEnd::ScriptRanOut);
  ASSERT_EQ(h.device.bellStarts.size(), 2u) << h.dump();
  EXPECT_EQ(h.device.bellStarts[0], h.device.bellTimes[0]) << "the dial's bell waited";
  EXPECT_LT(h.device.bellTimes[1], h.device.bellStarts[0] + kBellLength);
  EXPECT_EQ(h.device.bellStarts[1], h.device.bellStarts[0] + kBellLength);
}

}  // namespace
