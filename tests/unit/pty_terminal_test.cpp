// The end-to-end harness itself, on small shell programs: what it reads off
// the screen, and that its checks fail when they should.
#include "tests/support/pty_terminal.h"

#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

using namespace testing_support;

PtyOptions shell(std::string script) {
  PtyOptions options;
  options.command = {"/bin/sh", "-c", std::move(script)};
  return options;
}

TEST(PtyTerminal, ReadsGlyphsColoursAndCursor) {
  PtyTerminal term(shell(
      R"(printf '\033[2J\033[H\033[94mAB\033[37;40m\342\226\200\033[5;41;5mz\033[m\033[7;10H\033[?25l'; read x)"));
  // Hiding the cursor is the last thing the script prints, so once it is seen all the cells before
  // it are drawn; the read then keeps the shell alive.
  ASSERT_TRUE(term.waitFor("the cursor hidden", [&] { return !term.cursor().visible; }));
  EXPECT_EQ(term.text(1, 1, 3), "AB▀");
  // Code 94 is a bright colour, so it maps to 94 - 90 + 8 = 12; the plain codes 37 and 40 below
  // give 7 and 0.
  EXPECT_EQ(term.cell(1, 1).foreground, 12);
  EXPECT_EQ(term.cell(1, 3).glyph, U'\u2580');
  EXPECT_EQ(term.cell(1, 3).foreground, 7);
  EXPECT_EQ(term.cell(1, 3).background, 0);
  EXPECT_FALSE(term.cell(1, 3).blink);
  EXPECT_EQ(term.cell(1, 4).background, 1);
  EXPECT_TRUE(term.cell(1, 4).blink);
  // -1 is the terminal's default colour: the screen was cleared before a colour was set.
  EXPECT_EQ(term.cell(2, 1).foreground, -1);
  EXPECT_EQ(term.cursor().row, 7);
  EXPECT_EQ(term.cursor().column, 10);
  EXPECT_EQ(term.rowText(1), "AB▀z");
}

TEST(PtyTerminal, CountsBellsWithTheScreenAsItStoodAndGivesTheExitStatus) {
  PtyTerminal term(shell(R"(printf 'one\a'; printf '\rtwo\a'; exit 3)"));
  auto status = term.waitForExit();
  ASSERT_TRUE(status.has_value()) << term.dump();
  EXPECT_TRUE(status->exited());
  EXPECT_EQ(status->code(), 3);
  ASSERT_EQ(term.bells(), 2);
  // The carriage return makes "two" overwrite "one" on the same row, so the first text survives
  // only in the copy taken at its bell.
  EXPECT_EQ(term.bellLog()[0].rows[0], "one");
  EXPECT_EQ(term.bellLog()[1].rows[0], "two");
}

TEST(PtyTerminal, SendsKeysAndPassesSizeChanges) {
  PtyTerminal term(shell(R"(read line; printf 'got:%s\n' "$line"; read x; stty size)"));
  term.send("hello\r");
  ASSERT_TRUE(term.waitForScreenText("got:hello"));
  // The shell is blocked in its second read here, so stty runs after the resize and prints the new
  // rows and columns.
  term.resize(30, 100);
  term.send("\r");
  ASSERT_TRUE(term.waitForScreenText("30 100"));
}

TEST(PtyTerminal, ModesCompareEqualOnlyWhenRestored) {
  struct Case {
    const char* script;
    bool restored;
  } cases[] = {
      {"saved=$(stty -g); stty raw -echo; stty \"$saved\"", true},
      {"stty raw -echo", false},
  };
  for (const auto& c : cases) {
    PtyTerminal term(shell(c.script));
    auto status = term.waitForExit();
    // Exit code 0 shows that the script's last stty worked, so the comparison is not made on modes
    // that a failed command left behind.
    ASSERT_TRUE(status && status->exited() && status->code() == 0) << c.script;
    EXPECT_EQ(sameModes(term.modesAtStart(), term.modesNow()), c.restored)
        << c.script << "\nbefore: " << describeModes(term.modesAtStart())
        << "\nafter:  " << describeModes(term.modesNow());
  }
}

TEST(PtyTerminal, AWaitThatTimesOutFailsWithTheScreen) {
  PtyTerminal term(shell("printf 'shown'; read x"));
  auto result = term.waitForScreenText("never", 200ms);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find(" 1|shown"), std::string::npos) << result.message();
}

TEST(PtyTerminal, AWaitEndsAtOnceWhenTheProgramHasEnded) {
  PtyTerminal term(shell("printf 'gone'"));
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(term.waitForScreenText("never", 5s));
  // A wait that ran to its limit would take 5 s and break this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST(PtyTerminal, SignalsReachTheProgram) {
  PtyTerminal term(shell("printf ready; read x"));
  ASSERT_TRUE(term.waitForScreenText("ready"));
  term.signal(SIGTERM);
  auto status = term.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->killedBy(SIGTERM)) << status->describe();
}

TEST(PtyTerminal, FakeTimeFixesTheWallClock) {
  PtyOptions options = shell("date +%Y-%m-%dT%H:%M; read x");
  // The format stops at minutes, so the shell has almost a minute of fake time to start before the
  // text would change.
  options.fakeStart = "2026-01-01 12:00:00";
  PtyTerminal term(options);
  ASSERT_TRUE(term.waitForScreenText("2026-01-01T12:00"));
}

TEST(PtyTerminal, RunsAProgramWithNoControllingTerminal) {
  auto dir = std::filesystem::temp_directory_path();
  // Opening /dev/tty fails without a controlling terminal. The subshell is there because a failed
  // redirection on the special builtin : may end the shell that runs it.
  auto run = runWithoutTerminal(
      {"/bin/sh", "-c", "echo out; if (: </dev/tty); then exit 0; else exit 4; fi"}, dir.string());
  ASSERT_TRUE(run.exit.has_value());
  EXPECT_EQ(run.exit->code(), 4);
  EXPECT_EQ(run.standardOutput, "out\n");
  EXPECT_NE(run.standardError.find("/dev/tty"), std::string::npos) << run.standardError;
}

}  // namespace
