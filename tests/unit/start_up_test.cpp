#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::kSecond;
using testing_support::RunEnd;

// A shaded block, which no text of the game uses.
constexpr std::uint8_t kIntroGlyph = 0xB1;

// The pictures the program loads, in its current folder.
struct ProgramFolder {
  ProgramFolder() {
    testing_support::writeScreenImage("intro.b", kIntroGlyph, 0x2A);
    testing_support::writeScreenImage("die.b", 'D', 0x1F);
  }
  testing_support::TempWorkDir dir;
};

// Keys are pressed at fixed times long after the intro's animation and tune,
// so the first one ends the wait on its picture (or, where there is nothing
// to wait for, reaches the welcome prompt the same way).
constexpr platform::Nanos kAfterIntro = 60 * kSecond;

// The seed is taken from the clock before anything else runs: the intro that
// follows takes seconds, and a seed read after it would differ.
TEST(StartUp, SeedsFromTheClockBeforeAnythingElse) {
  struct Case {
    platform::Nanos timeOfDay;
    std::uint32_t seed;
  };
  for (const Case& c : {Case{12 * 3600 * kSecond, 0x58E500}, Case{0, 0}}) {
    SCOPED_TRACE(c.seed);
    ProgramFolder folder;
    GameHarness h(HarnessOptions{.timeOfDayAtStart = c.timeOfDay, .titleFrame = false});
    h.device.typeAt(kAfterIntro, "4");

    EXPECT_EQ(h.runProgram(), RunEnd::ScriptRanOut);

    EXPECT_EQ(h.console.random.seed(), c.seed);
  }
}

// Start-up leaves the frame, the empty save file and the welcome screen; the
// keys typed during the intro, the one that ended its wait included, are the
// first typed characters at the welcome prompt.
TEST(StartUp, ReachesTheWelcomeScreenOnTheFrame) {
  ProgramFolder folder;
  GameHarness h(HarnessOptions{.titleFrame = false});
  h.device.typeAt(kSecond / 2, "1");
  h.device.typeAt(kAfterIntro, "2");

  EXPECT_EQ(h.runProgram(), RunEnd::ScriptRanOut);

  EXPECT_EQ(h.row(1), "VORNAKESTER!");
  EXPECT_EQ(h.row(2), "");
  EXPECT_EQ(h.text(3, 1, 25), "Location: Welcome Screen ");
  EXPECT_EQ(h.text(4, 1, 10), "Money:  0 ");
  EXPECT_EQ(h.text(5, 1, 80), std::string(80, '\xDF'));
  EXPECT_EQ(h.text(23, 1, 80), std::string(80, '\xDC'));
  EXPECT_EQ(h.row(24), "Choose a number and press <ENTER>");
  EXPECT_EQ(h.row(25), "");
  EXPECT_EQ(h.row(12), "  4) EXIT Vornakester game");
  EXPECT_EQ(h.row(14), "Choice (1-4):  12");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_NE(h.cell(row, column).ch, kIntroGlyph) << "row " << row << " column " << column;
    }
  }

  struct stat saved {};
  ASSERT_EQ(::stat("VORNAKES.SAV", &saved), 0);
  EXPECT_EQ(saved.st_size, 0);
}

TEST(StartUp, ExitFromTheWelcomeScreenEndsTheProgramOnTheDiePicture) {
  ProgramFolder folder;
  GameHarness h(HarnessOptions{.titleFrame = false});
  h.device.typeAt(kAfterIntro, "4");
  h.device.typeAt(kAfterIntro + kSecond, "\r");
  h.device.typeAt(kAfterIntro + 2 * kSecond, "x");

  EXPECT_EQ(h.runProgram(), RunEnd::ProgramEnd);

  EXPECT_EQ(h.exitStatus, 0);
  EXPECT_EQ(h.cell(1, 1), (platform::Cell{'D', 0x1F}));
  EXPECT_EQ(h.cell(25, 80), (platform::Cell{'D', 0x1F}));
  EXPECT_EQ(h.device.lastFrame, h.console.screen.cells());
}

// A save killed outright left its temporary file; the next run's start-up
// removes it before the intro.
TEST(StartUp, RemovesTheTemporaryFileOfASaveThatWasKilled) {
  ProgramFolder folder;
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string leftOver = "VORNAKES.SAV." + std::to_string(dead) + "-0.tmp";
  std::ofstream(leftOver) << "\"486 Laptop\",2";
  ASSERT_TRUE(std::filesystem::exists(leftOver));
  GameHarness h(HarnessOptions{.titleFrame = false});
  h.device.typeAt(kAfterIntro, "4");

  EXPECT_EQ(h.runProgram(), RunEnd::ScriptRanOut);

  EXPECT_FALSE(std::filesystem::exists(leftOver));
}

}  // namespace
