// The program's three ends on the test backend: normal end, run-time error
// and break stop. The real binary's exit status is left to the end-to-end
// tests; here the status is the one runToEnd hands to main.
#include "console/shutdown.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "console/run_time_error.h"
#include "tests/support/virtual_platform.h"

namespace {

using console::BreakStop;
using console::RunTimeError;
using testing_support::keysOf;
using testing_support::kSecond;
using testing_support::VirtualPlatform;

// Compared with whole rows, so a match also shows that nothing else stands on the prompt's row.
constexpr std::string_view kPrompt = "Hit any key to return to system";

// Members are built in declaration order, and each needs the ones above it: seam comes from
// machine, and console takes seam and machine.storage. Reordering them would hand out objects not
// yet constructed.
struct Game {
  VirtualPlatform machine;
  platform::Platform seam;
  console::Console console;
  explicit Game(bool interactive, platform::Position start = {})
      : seam(machine.platform(interactive, start)), console(seam, machine.storage) {}

  // The body stands in for the game; what it throws, or its plain return, selects the end under
  // test.
  int end(const std::function<void()>& body) { return console.shutdown.runToEnd(body); }
  std::string row(int r) const { return console.screen.rowText(r); }
};

// Puts "abc" at row 10 and leaves the cursor after it.
void printAbc(console::Console& console) {
  // The region is widened first so that row 10 is printable whatever region was set before. The
  // cursor ends at row 10, column 4.
  console.screen.setPrintRegionWholeScreen();
  console.screen.moveCursor(10, 1);
  console.screen.printText("abc", false);
}

TEST(Shutdown, EveryEndStopsTheMusicAndReturnsStatusZero) {
  struct Case {
    const char* name;
    bool interactive;
    std::function<void()> body;
  };
  const Case cases[] = {
      {"normal end", true, [] {}},
      {"run-time error", true, [] { throw RunTimeError(62); }},
      {"run-time error, redirected", false, [] { throw RunTimeError(62); }},
      {"break stop", true, [] { throw BreakStop(); }},
      {"break stop, redirected", false, [] { throw BreakStop(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game run(c.interactive);
    // Interactive error and break ends wait for a key, so one is supplied to every case; the
    // others simply don't need it.
    run.machine.typeWhenIdle("k");
    EXPECT_EQ(run.end(c.body), 0);
    EXPECT_GE(run.machine.stops, 1);
  }
}

TEST(Shutdown, NormalEndPrintsNothingAndDoesNotWait) {
  Game run(true);
  printAbc(run.console);
  // A copy taken before the end, so that both the screen's cells and the last frame shown can be
  // checked against it.
  auto before = run.console.screen.cells();
  EXPECT_EQ(run.end([] {}), 0);
  EXPECT_TRUE(run.console.screen.cells() == before);
  EXPECT_TRUE(run.machine.reportLines.empty());
  // The clock is virtual, so zero means that no pause or key wait took place.
  EXPECT_EQ(run.machine.now(), 0);
  EXPECT_TRUE(run.machine.lastFrame == before);
}

TEST(Shutdown, ErrorReportStartsOnANewLineThenPromptsForAKey) {
  Game run(true);
  run.machine.typeWhenIdle("k");
  std::string line;
  run.end([&] {
    printAbc(run.console);
    RunTimeError error(62);
    // Made from the very object that is thrown, so the expected text matches the report in full,
    // address included.
    line = console::reportLine(error);
    throw error;
  });
  EXPECT_EQ(run.row(10), "abc");
  EXPECT_EQ(run.row(11), line);
  // rfind with position 0 is a starts-with test; the address that follows is left open.
  EXPECT_EQ(line.rfind("Input past end of file in module VORNAKES at address ", 0), 0u);
  EXPECT_EQ(run.row(12), "");
  EXPECT_EQ(run.row(13), kPrompt);
  EXPECT_EQ(run.console.screen.row(), 14);
  EXPECT_EQ(run.console.screen.column(), 1);
  EXPECT_EQ(run.machine.reportLines, std::vector<std::string>{line});
  EXPECT_EQ(run.machine.lastFrame, run.console.screen.cells());
}

// Before the game has cleared the screen, the report starts below the line
// the display's cursor stood on, and the display keeps what it showed.
TEST(Shutdown, ErrorBeforeTheFirstClearIsReportedBelowTheStartCursor) {
  // The start cursor is already in column 1, yet the report still moves down a line, from row 10
  // to 11.
  Game run(true, {10, 1});
  run.machine.typeWhenIdle("k");
  run.end([] { throw RunTimeError(75); });
  EXPECT_EQ(run.row(11).rfind("Path/File access error in module VORNAKES at address ", 0), 0u)
      << run.row(11);
  EXPECT_EQ(run.row(13), kPrompt);
  for (int r : {1, 10, 12, 14, 25}) EXPECT_EQ(run.row(r), "") << r;
  EXPECT_EQ(run.console.screen.row(), 14);
  EXPECT_FALSE(run.machine.cleared);
}

TEST(Shutdown, OnlyAKeyPressedAfterThePromptEndsTheWait) {
  Game run(true);
  // Neither this queued key nor the "a" typed during the pause may end the wait. The clock
  // stopping at exactly 5 seconds shows that "b" did.
  run.console.keys.push({platform::characterKey('q')});
  run.machine.typeAt(kSecond / 10, "a");  // during the pause before the wait
  run.machine.typeAt(5 * kSecond, "b");
  run.end([] { throw RunTimeError(53); });
  EXPECT_EQ(run.machine.now(), 5 * kSecond);
  // From the default start the report lands on row 2, row 3 stays blank and the prompt follows on
  // row 4.
  EXPECT_EQ(run.row(4), kPrompt);
}

TEST(Shutdown, RedirectedOutputGetsTheReportLineAndNoPrompt) {
  Game run(false);
  std::string line;
  run.end([&] {
    RunTimeError error(54);
    line = console::reportLine(error);
    throw error;
  });
  ASSERT_EQ(run.machine.reportLines.size(), 1u);
  EXPECT_EQ(run.machine.reportLines[0], line);
  EXPECT_EQ(run.row(2), line);
  for (int r = 3; r <= 25; ++r) EXPECT_EQ(run.row(r), "") << r;
  EXPECT_EQ(run.machine.now(), 0);
}

TEST(Shutdown, ReportOnTheBottomRowScrollsTheWholeScreenNotTheRegion) {
  // Redirected, so no prompt follows to scroll the rows further.
  Game run(false);
  run.end([&] {
    auto& screen = run.console.screen;
    screen.setPrintRegionWholeScreen();
    for (int r = 1; r <= 25; ++r) {
      screen.moveCursor(r, 1);
      screen.printText("row " + std::to_string(r), false);
    }
    // If scrolling kept to this region, rows 1 to 5 and 23 to 25 would stay put and the checks
    // below would fail.
    screen.setPrintRegion(6, 22);
    screen.moveCursor(25, 10);
    throw RunTimeError(5);
  });
  // Two scrolls happen: one for the new line before the report, one for the line end after it. So
  // row 1 holds "row 3", and the report, written on row 25, ends on row 24.
  EXPECT_EQ(run.row(1), "row 3");
  EXPECT_EQ(run.row(22), "row 24");
  EXPECT_EQ(run.row(23), "row 25");
  EXPECT_EQ(run.row(24), run.machine.reportLines.at(0));
  EXPECT_EQ(run.row(25), "");
}

TEST(Shutdown, BreakWritesAtTheCursorEmptiesTheQueueThenPrompts) {
  Game run(true);
  run.machine.typeWhenIdle("k");
  run.end([&] {
    printAbc(run.console);
    run.console.keys.push(keysOf("xyz"));
    throw BreakStop();
  });
  // Unlike an error report, the break text continues on the cursor's own row, and the prompt
  // follows with no blank row between.
  EXPECT_EQ(run.row(10), "abc*Break*");
  EXPECT_EQ(run.row(11), kPrompt);
  EXPECT_EQ(run.machine.reportLines, std::vector<std::string>{"*Break*"});
}

TEST(Shutdown, RedirectedBreakEmptiesTheQueueWithoutPrompting) {
  Game run(false);
  run.end([&] {
    printAbc(run.console);
    run.console.keys.push(keysOf("xyz"));
    throw BreakStop();
  });
  EXPECT_EQ(run.row(10), "abc*Break*");
  EXPECT_EQ(run.row(11), "");
  // With no key wait in this mode to consume them, the three keys can only have gone because the
  // break end emptied the queue.
  EXPECT_TRUE(run.console.keys.empty());
  EXPECT_EQ(run.machine.reportLines, std::vector<std::string>{"*Break*"});
  EXPECT_EQ(run.machine.now(), 0);
}

TEST(Shutdown, RunningOutOfMemoryIsReportedAsError7) {
  Game run(false);
  // A standard exception rather than a RunTimeError, so runToEnd itself has to turn it into the
  // numbered error's report.
  run.end([] { throw std::bad_alloc(); });
  ASSERT_EQ(run.machine.reportLines.size(), 1u);
  EXPECT_EQ(run.machine.reportLines[0].rfind("Out of memory in module VORNAKES", 0), 0u);
}

}  // namespace
