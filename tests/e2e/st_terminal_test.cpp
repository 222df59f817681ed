// The real binary in a real terminal emulator, st, on a virtual X display:
// keys pressed on its window (xdotool) reach the game as st sends them. The
// game cannot be read off st's screen, so the test makes the outcome show in
// how the game ends: the edit, if every key works, leaves the choice that
// ends the game, and anything else is a choice the game asks again for. The
// cursor's colour st answers for after the game is the one it answered before.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/game_fixture.h"
#include "tests/e2e/x_display.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr const char* kSt = "/usr/bin/st";

using StTerminal = GameTest;

TEST_F(StTerminal, InsertDeleteAndCtrlEndEditAsInXtermAndTheCursorColourComesBack) {
  for (const char* tool : {kXvfb, kSt, kXdotool})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";

  std::unique_ptr<Child> xvfb;
  std::string display = startXvfb(xvfb);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";

  // st's shell command sets a cursor colour of its own and notes what st
  // answers for it, notes the terminal's device, runs the game, notes how
  // it ended and what it said on standard error, and what st answers for
  // the cursor's colour after it. The game gets no X display: it needs
  // none, and with one SDL's D-Bus use leaves an allocation that the leak
  // checker of the sanitizer build reports.
  Child st({kSt, "-g", "80x25", "-e", "/bin/bash", "-c",
            std::string(kAskCursorColour) +
                "; printf '\\033]12;rgb:12/34/56\\007'; ask_cursor_colour > before.txt;"
                " tty > tty.txt; env -u DISPLAY -u WINDOWID \"$0\" 2> stderr.txt;"
                " echo $? > status.txt; ask_cursor_colour > after.txt",
            VORNAKESTER_BINARY},
           folder_.path(),
           {{"DISPLAY", display}, {"LANG", "C.UTF-8"}, {"SDL_AUDIODRIVER", "dummy"}});

  // The keys are pressed once the game has the terminal in raw mode, so
  // that none of them is taken by the line discipline.
  ASSERT_TRUE(waitForRawMode(file("tty.txt"), 10s))
      << "the game never set its terminal (" << readFile("tty.txt") << ") to raw mode";

  // At the welcome prompt: 4321, Ctrl+End after the 4 leaves 4; Insert,
  // then 0 and 7 before it give 074; Delete on the 7 leaves 04, which is 4,
  // the choice that ends the game. Without any one of the three keys the
  // entry is 04321, 0 or 074, and the prompt asks again.
  std::string xdotool = "DISPLAY=" + display + " " + kXdotool;
  // The display is the test's own: st's is the only window on it.
  ASSERT_EQ(
      std::system((xdotool + " search --sync --class st"
                             " windowfocus --sync key --delay 40 4 3 2 1 Left Left Left ctrl+End "
                             "Home Insert 0 7 Left Delete Return >/dev/null 2>&1")
                      .c_str()),
      0);
  // The keys came before the intro's picture, so they wait in the queue; F5,
  // a key the game does not use, ends the picture's wait and the end screen's.
  bool ended = pollUntil(
      [&] {
        std::system((xdotool + " key F5 >/dev/null 2>&1").c_str());
        return std::filesystem::exists(file("status.txt")) && !readFile("status.txt").empty();
      },
      20s);
  ASSERT_TRUE(ended) << "the game did not take the edited choice 4";
  EXPECT_EQ(readFile("status.txt"), "0\n") << readFile("stderr.txt");

  // The cursor's colour the shell set is st's again.
  ASSERT_TRUE(pollUntil([&] { return readFile("after.txt").ends_with('\n'); }, 20s));
  EXPECT_EQ(readFile("before.txt"), "rgb:1212/3434/5656\n");
  EXPECT_EQ(readFile("after.txt"), readFile("before.txt"));
}

}  // namespace
