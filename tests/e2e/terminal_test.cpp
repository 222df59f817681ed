// What the game promises the terminal it runs in: run-time errors and the
// break key end it with status 0 and the modes restored, signals restore the
// modes, a small terminal is waited for, no terminal is a one-line error, and
// a game waiting for the player costs no CPU.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;
using Terminal = GameTest;

constexpr const char* kWelcomePrompt = "Choice (1-4):  ";
const std::regex kEmptySaveReport(
    "Input past end of file in module VORNAKES at address [0-9A-F]{4}:[0-9A-F]{4}");

// The final key prompt waits for a key pressed after it, past a short pause
// that discards keys: the game is still there a while later, and one key
// sent once it waits for one ends it with 0.
void expectKeyEndsTheProgram(PtyTerminal& term) {
  term.readFor(600ms);
  ASSERT_TRUE(term.running()) << "ended without waiting for a key\n" << term.dump();
  ASSERT_TRUE(waitForKeyWait(term));
  term.send("x");
  auto status = term.waitForExit();
  ASSERT_TRUE(status.has_value()) << term.dump();
  EXPECT_TRUE(status->exited() && status->code() == 0) << status->describe();
  EXPECT_TRUE(modesRestored(term));
}

TEST_F(Terminal, RestoringAnEmptySaveFileReportsTheErrorAndWaitsForAKey) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  term->send("2\r");
  int reportRow = 0;
  ASSERT_TRUE(term->waitFor("the report and the key prompt two rows below it", [&] {
    for (int row = 1; row + 2 <= 25; ++row) {
      if (std::regex_match(term->rowText(row), kEmptySaveReport) &&
          term->rowText(row + 2) == "Hit any key to return to system") {
        reportRow = row;
        return true;
      }
    }
    return false;
  }));
  EXPECT_EQ(term->rowText(reportRow + 1), "");
  // The restore screen's repaint left the cursor at row 6, column 1; the
  // report starts on the next line.
  EXPECT_EQ(reportRow, 7);
  expectKeyEndsTheProgram(*term);
}

// Until the intro clears the screen, the terminal keeps what the shell left
// on it: an error before the intro (a save file the game may not write) is
// reported below the shell's last line, which scrolls up when it must.
TEST_F(Terminal, AnErrorBeforeTheIntroIsReportedBelowTheShellsLastLine) {
  writeFile("VORNAKES.SAV", "");
  std::filesystem::permissions(file("VORNAKES.SAV"), std::filesystem::perms::none);
  const std::regex report(".+ in module VORNAKES at address [0-9A-F]{4}:[0-9A-F]{4}");
  struct Case {
    int shellLines;   // the cursor starts on the row below them
    int promptRow;    // of the key prompt
    int reportRow;    // once the program has ended
    int scrolledOff;  // rows the terminal lost at the top
  } cases[] = {{3, 7, 5, 0}, {24, 25, 22, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shellLines);
    PtyOptions options = gameOptions();
    for (int line = 1; line <= c.shellLines; ++line)
      options.shownBefore += "line " + std::to_string(line) + "\r\n";
    auto term = startGame(options);
    ASSERT_TRUE(term->waitForText(c.promptRow, 1, "Hit any key to return to system"));
    expectKeyEndsTheProgram(*term);
    EXPECT_TRUE(std::regex_match(term->rowText(c.reportRow), report)) << term->dump();
    EXPECT_EQ(term->rowText(c.reportRow - 2), "line " + std::to_string(c.shellLines));
    EXPECT_EQ(term->rowText(c.reportRow - 1), "");
    EXPECT_EQ(term->rowText(c.reportRow + 1), "");
    EXPECT_EQ(term->rowText(c.reportRow + 2), "Hit any key to return to system");
    EXPECT_EQ(term->rowsScrolledOff(), c.scrolledOff);
    EXPECT_EQ(term->rowText(1), "line " + std::to_string(1 + c.scrolledOff));
    // The shell goes on at the start of the line below the prompt.
    EXPECT_EQ(term->cursor().row, c.reportRow + 3);
    EXPECT_EQ(term->cursor().column, 1);
    EXPECT_TRUE(term->cursor().visible);
  }
}

// The intro's first clear is the game's own: from there on the whole
// terminal is the game's, beyond the grid too.
TEST_F(Terminal, TheIntrosClearTakesTheWholeTerminal) {
  PtyOptions options = gameOptions();
  options.rows = 30;
  options.columns = 100;
  for (int line = 1; line <= 40; ++line)
    options.shownBefore += "line " + std::to_string(line) + std::string(90, '.') + "\r\n";
  auto term = startGame(options);
  ASSERT_TRUE(reachWelcome(*term));
  EXPECT_FALSE(term->screenContains("line")) << term->dump();
  EXPECT_EQ(term->rowText(1), "VORNAKESTER!");
  EXPECT_EQ(term->rowText(30), "");
}

TEST_F(Terminal, WithOutputRedirectedTheReportGoesToTheFileAndNoKeyIsAsked) {
  PtyOptions options = gameOptions();
  options.stdoutPath = file("output.txt").string();
  auto term = startGame(options);
  ASSERT_TRUE(reachWelcome(*term));
  term->send("2\r");
  auto status = term->waitForExit();
  ASSERT_TRUE(status.has_value()) << "waited for a key with output redirected\n" << term->dump();
  EXPECT_TRUE(status->exited() && status->code() == 0) << status->describe();
  std::string output = readFile("output.txt");
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(output.back(), '\n');
  output.pop_back();
  EXPECT_TRUE(std::regex_match(output, kEmptySaveReport)) << output;
  EXPECT_FALSE(term->screenContains("Hit any key")) << term->dump();
  EXPECT_TRUE(modesRestored(*term));
}

TEST_F(Terminal, CtrlCAtAPromptBreaksAfterTheEntryAndAsksForAKey) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  term->send("12");
  ASSERT_TRUE(waitForPrompt(*term, 14, std::string(kWelcomePrompt) + "12"));
  term->send(kCtrlC);
  ASSERT_TRUE(term->waitForText(15, 1, "Hit any key to return to system"));
  EXPECT_EQ(term->rowText(14), std::string(kWelcomePrompt) + "12*Break*");
  expectKeyEndsTheProgram(*term);
}

// Every signal whose default action ends the program, the rare ones too.
TEST_F(Terminal, TerminationSignalsRestoreTheModes) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGXCPU, SIGTRAP, SIGSYS, SIGPROF,
                  SIGVTALRM, SIGPWR, SIGSTKFLT, SIGIO, SIGRTMIN, SIGRTMAX}) {
    auto term = startGame();
    // The intro's title is on the screen: the terminal is in the game's hands.
    ASSERT_TRUE(term->waitForScreenText("Vornakester!"));
    term->signal(sig);
    auto status = term->waitForExit();
    ASSERT_TRUE(status.has_value()) << strsignal(sig) << "\n" << term->dump();
    EXPECT_TRUE(status->killedBy(sig)) << strsignal(sig) << ": " << status->describe();
    EXPECT_TRUE(modesRestored(*term));
  }
}

// A terminal that tells its cursor's colour gets the game's grey, and at the
// end the colour it told at start, also one the shell set (which OSC 112
// would lose for the configured one), at the game's own end and at a signal.
TEST_F(Terminal, TheCursorColourTheTerminalToldComesBackAtTheEnd) {
  for (bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "SIGTERM" : "the game's end");
    PtyOptions options = gameOptions();
    options.cursorColour = "rgb:ffff/0000/0000";
    options.shownBefore = "\x1b]12;rgb:1234/5678/9abc\a";
    auto term = startGame(options);
    ASSERT_TRUE(reachWelcome(*term));
    EXPECT_EQ(term->cursorColour(), "rgb:aa/aa/aa");
    if (signalled) {
      term->signal(SIGTERM);
      auto status = term->waitForExit();
      ASSERT_TRUE(status.has_value()) << term->dump();
      EXPECT_TRUE(status->killedBy(SIGTERM)) << status->describe();
    } else {
      term->send("4\r");
      ASSERT_TRUE(term->waitForScreenText("R.I.P"));
      expectKeyEndsTheProgram(*term);
    }
    EXPECT_EQ(term->cursorColour(), "rgb:1234/5678/9abc");
  }
}

// The message names the size needed and the size seen; no grid is drawn.
::testing::AssertionResult waitForSizeMessage(PtyTerminal& term, int columns, int rows) {
  return term.waitFor(
      "the size message for " + std::to_string(columns) + "x" + std::to_string(rows), [&] {
        std::string shown = term.joinedText();
        for (const std::string& number : {std::string("80"), std::string("25"),
                                          std::to_string(columns), std::to_string(rows)}) {
          if (shown.find(number) == std::string::npos) return false;
        }
        return shown.find("VORNAKESTER!") == std::string::npos &&
               shown.find("Vornakester!") == std::string::npos;
      });
}

TEST_F(Terminal, ASmallTerminalIsWaitedForWithKeysKeptAndRedrawnWhenItFits) {
  PtyOptions options = gameOptions();
  options.rows = 20;
  options.columns = 70;
  auto term = startGame(options);
  ASSERT_TRUE(waitForSizeMessage(*term, 70, 20));
  // Typed while the game waits for room: it reaches the welcome prompt.
  term->send("3");
  term->resize(25, 80);
  ASSERT_TRUE(passIntro(*term, "\r"));
  ASSERT_TRUE(term->waitForText(7, 1, "Overview:"));
  term->send(kLeft);
  ASSERT_TRUE(waitForPrompt(*term, 14, kWelcomePrompt));

  term->resize(24, 80);
  ASSERT_TRUE(waitForSizeMessage(*term, 80, 24));
  term->resize(25, 80);
  ASSERT_TRUE(waitForPrompt(*term, 14, kWelcomePrompt));
  EXPECT_EQ(term->rowText(1), "VORNAKESTER!");
  EXPECT_EQ(term->rowText(3).substr(0, 24), "Location: Welcome Screen");
  EXPECT_EQ(term->rowText(7), "Select an option:");
  EXPECT_EQ(term->cell(23, 80).glyph, U'\u2584');
  EXPECT_EQ(term->rowText(24), "Choose a number and press <ENTER>");
}

TEST_F(Terminal, WithNoTerminalAtAllOneLineGoesToStandardErrorAndTheStatusIsOne) {
  auto run = runWithoutTerminal({VORNAKESTER_BINARY}, folder_.path());
  ASSERT_TRUE(run.exit.has_value()) << "still running without a terminal";
  EXPECT_TRUE(run.exit->exited() && run.exit->code() == 1) << run.exit->describe();
  EXPECT_EQ(run.standardOutput, "");
  ASSERT_FALSE(run.standardError.empty());
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
  EXPECT_EQ(run.standardError.rfind("vornakester: ", 0), 0u) << run.standardError;
}

TEST_F(Terminal, WaitingAtAPromptCostsNoCpu) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  double before = cpuSeconds(term->pid());
  auto started = std::chrono::steady_clock::now();
  term->readFor(1000ms);
  std::chrono::duration<double> idle = std::chrono::steady_clock::now() - started;
  double used = cpuSeconds(term->pid()) - before;
  EXPECT_LT(used, 0.05 * idle.count()) << used << " s of CPU in " << idle.count() << " s";
  EXPECT_TRUE(term->running());
}

}  // namespace
