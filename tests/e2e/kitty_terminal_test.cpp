// The real binary in kitty on a virtual X display: kitty speaks the kitty
// keyboard protocol, so a modifier pressed alone reaches the game as a key
// press. The screen is read through kitty's own remote control (get-text).
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/cp437.h"
#include "tests/e2e/game_fixture.h"
#include "tests/e2e/x_display.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr const char* kKitty = "/usr/bin/kitty";

// What a command wrote on its standard output.
std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  std::array<char, 4096> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    text.append(buffer.data(), n);
  pclose(pipe);
  return text;
}

std::string trimmed(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  // The no-break space, as UTF-8.
  while (line.size() >= 2 && line.ends_with("\xc2\xa0")) {
    line.resize(line.size() - 2);
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  return line;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(trimmed(line));
  return lines;
}

// The picture's rows as text, trailing blanks removed.
std::vector<std::string> pictureLines(const Picture& picture) {
  std::vector<std::string> lines;
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int column = 1; column <= 80; ++column)
      platform::common::appendUtf8(
          line, platform::common::cp437ToUnicode(picture.character(row, column)));
    lines.push_back(trimmed(line));
  }
  return lines;
}

using KittyTerminal = GameTest;

TEST_F(KittyTerminal, AShiftPressEndsTheIntrosWaitAndTypesNothingAndTheCursorColourComesBack) {
  for (const char* tool : {kXvfb, kKitty, kXdotool})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";

  std::unique_ptr<Child> xvfb;
  std::string display = startXvfb(xvfb);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";

  // As in the st test: the shell command notes the terminal's device, runs
  // the game in the test's folder without an X display, and notes how it
  // ended. kitty is given no configuration and a home of the test's own.
  // The game starts once a key pressed on kitty's window went through, so
  // that kitty is up and answers its start-up questions at once (kitty
  // still starting answers late, and the game then takes it for a terminal
  // that does not speak the protocol).
  std::string socket = "unix:" + file("kitty.socket").string();
  // Before the game the shell sets a cursor colour of its own and notes
  // what kitty answers for it, and after the game what kitty answers then.
  Child kitty({kKitty, "--config", "NONE", "-o", "allow_remote_control=yes", "--listen-on", socket,
               "-o", "initial_window_width=82c", "-o", "initial_window_height=27c", "-o",
               "remember_window_size=no", "-o", "confirm_os_window_close=0", "/bin/bash", "-c",
               std::string(kAskCursorColour) +
                   "; printf '\\033]12;rgb:12/34/56\\007'; ask_cursor_colour > before.txt;"
                   " tty > tty.txt; read -r go; env -u DISPLAY -u WINDOWID \"$0\" --data-dir ."
                   " 2> stderr.txt; echo $? > status.txt; ask_cursor_colour > after.txt",
               VORNAKESTER_BINARY},
              folder_.path(),
              {{"DISPLAY", display},
               {"LANG", "C.UTF-8"},
               {"SDL_AUDIODRIVER", "dummy"},
               {"LIBGL_ALWAYS_SOFTWARE", "1"},
               {"HOME", folder_.path()},
               {"XDG_CONFIG_HOME", folder_.path()},
               {"XDG_CACHE_HOME", folder_.path()}});
  std::string xdotool = "DISPLAY=" + display + " " + kXdotool;
  ASSERT_TRUE(pollUntil(
      [&] {
        return std::filesystem::exists(file("tty.txt")) && readFile("tty.txt").ends_with('\n');
      },
      20s))
      << "kitty did not start its shell";
  ASSERT_EQ(std::system((xdotool + " search --sync --class kitty windowfocus --sync key Return"
                                   " >/dev/null 2>&1")
                            .c_str()),
            0);
  ASSERT_TRUE(waitForRawMode(file("tty.txt"), 20s))
      << "the game never set its terminal to raw mode";

  std::string getText = std::string(kKitty) + " @ --to " + socket + " get-text 2>/dev/null";
  std::vector<std::string> shown;
  auto screenIs = [&](const std::function<bool()>& condition) {
    return pollUntil(
        [&] {
          shown = linesOf(output(getText));
          return condition();
        },
        20s);
  };
  auto dump = [&] {
    std::string text;
    for (const std::string& line : shown) text += line + "\n";
    return text;
  };
  auto intro = pictureLines(picture("intro.b"));
  ASSERT_TRUE(screenIs([&] {
    return shown.size() >= 25 && std::equal(intro.begin(), intro.end(), shown.begin());
  })) << "the intro's picture never showed:\n"
      << dump();

  // A key that comes as the picture is drawn, before the game waits for
  // one, does not end the wait: Shift is pressed until the welcome screen
  // shows (each press and release a real one, as a player's).
  auto atWelcome = [&] { return shown.size() >= 14 && shown[13].starts_with("Choice (1-4):"); };
  ASSERT_TRUE(pollUntil(
      [&] {
        std::system((xdotool + " key Shift_L >/dev/null 2>&1").c_str());
        std::this_thread::sleep_for(200ms);
        shown = linesOf(output(getText));
        return atWelcome();
      },
      20s))
      << "no Shift press ended the intro's wait:\n"
      << dump();
  // Nothing typed after the prompt: a 4 pressed after the Shift presses
  // shows once they are all dealt with, alone.
  ASSERT_EQ(std::system((xdotool + " key 4 >/dev/null 2>&1").c_str()), 0);
  EXPECT_TRUE(screenIs([&] { return shown.size() >= 14 && shown[13] != "Choice (1-4):"; }));
  EXPECT_EQ(shown.at(13), "Choice (1-4):  4") << dump();

  // 4 ends the game; a key ends its last picture.
  ASSERT_EQ(std::system((xdotool + " key Return >/dev/null 2>&1").c_str()), 0);
  ASSERT_TRUE(screenIs([&] { return dump().find("R.I.P") != std::string::npos; })) << dump();
  bool ended = pollUntil(
      [&] {
        std::system((xdotool + " key space >/dev/null 2>&1").c_str());
        return std::filesystem::exists(file("status.txt")) && !readFile("status.txt").empty();
      },
      20s);
  ASSERT_TRUE(ended) << dump();
  EXPECT_EQ(readFile("status.txt"), "0\n") << readFile("stderr.txt");

  // The cursor's colour the shell set is kitty's again.
  ASSERT_TRUE(pollUntil([&] { return readFile("after.txt").ends_with('\n'); }, 20s));
  EXPECT_TRUE(readFile("before.txt").starts_with("rgb:")) << readFile("before.txt");
  EXPECT_EQ(readFile("after.txt"), readFile("before.txt"));
}

}  // namespace
