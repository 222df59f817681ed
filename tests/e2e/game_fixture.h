// What the end-to-end journeys share: a fresh folder holding the pictures, the
// game started in it under a fixed wall clock, and readings of the game's own
// screen (the status panel, the pictures, the prompts) off the terminal.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/support/game_harness.h"
#include "tests/support/pty_terminal.h"

namespace testing_support {

// ANSI palette index of a PC colour number: the order of red and blue differs.
int ansiOfPc(int pc);
inline constexpr int kLightBlue = 12;  // PC 9
inline constexpr int kLightGrey = 7;   // PC 7
inline constexpr int kBlack = 0;

// A screen image file: a 7-byte header and 4000 bytes of character and
// attribute pairs, row by row.
class Picture {
 public:
  explicit Picture(const std::filesystem::path& file);
  std::uint8_t character(int row, int column) const { return data_[offset(row, column)]; }
  std::uint8_t attribute(int row, int column) const { return data_[offset(row, column) + 1]; }

 private:
  static std::size_t offset(int row, int column) {
    return 7 + 2 * static_cast<std::size_t>((row - 1) * 80 + (column - 1));
  }
  std::string data_;
};

// Whether the terminal shows the picture's rows from firstRow on, each moved
// up by shift rows: every glyph, the background everywhere, the foreground and
// blink wherever a glyph is drawn.
::testing::AssertionResult showsPicture(const PtyTerminal& term, const Picture& picture,
                                        int firstRow = 1, int shift = 0);

// The values and the prompt of the status panel, blanks around them removed.
struct Panel {
  std::string location, computer, money, scrambler, modem, prompt;
  bool operator==(const Panel&) const = default;
};
Panel panelOf(const PtyTerminal& term);
void PrintTo(const Panel& panel, std::ostream* out);

// Waits until the prompt stands at the start of the row with the cursor shown
// right after it, as the line editor shows it while it waits for a key.
::testing::AssertionResult waitForPrompt(PtyTerminal& term, int row, std::string_view prompt,
                                         std::chrono::milliseconds timeout = 10s);

// Whether the terminal's modes are as they were when it was made.
::testing::AssertionResult modesRestored(const PtyTerminal& term);

// CPU time the process has used so far, user and system, in seconds.
double cpuSeconds(pid_t pid);

// Waits until the game sleeps until a key comes (sleepsWithoutDeadline): a
// key sent then is read by that wait, not by a pause that discards keys.
::testing::AssertionResult waitForKeyWait(PtyTerminal& term,
                                          std::chrono::milliseconds timeout = 10s);

class GameTest : public ::testing::Test {
 protected:
  GameTest();

  // The game in the folder, 80x25, the wall clock starting at noon.
  PtyOptions gameOptions() const;
  std::unique_ptr<PtyTerminal> startGame() { return startGame(gameOptions()); }
  std::unique_ptr<PtyTerminal> startGame(PtyOptions options);

  // Waits for the intro's picture, then presses the key that ends its wait.
  ::testing::AssertionResult passIntro(PtyTerminal& term, std::string_view key);
  // The intro, then the welcome screen at its prompt; Left ends the intro's
  // wait because it types nothing at the prompt.
  ::testing::AssertionResult reachWelcome(PtyTerminal& term);

  std::filesystem::path file(std::string_view name) const {
    return std::filesystem::path(folder_.path()) / name;
  }
  void writeFile(std::string_view name, std::string_view bytes) const;
  std::string readFile(std::string_view name) const;
  Picture picture(std::string_view name) const { return Picture(file(name)); }

  TempWorkDir folder_;
};

inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kCtrlC = "\x03";

}  // namespace testing_support
