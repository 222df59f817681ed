/*
 * Wires the real console and game to a virtual device and turns the way a run stops into a RunEnd.
 * Parts of the game go through run, for which runFrom supplies a loop over screens, while
 * runProgram enters by the application's own start. In both, a ScriptExhausted exception carries
 * control out of the game when the keys run out.
 */
#include "tests/support/game_harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "app/run_game.h"
#include "console/shutdown.h"
#include "game/frame.h"

namespace testing_support {

GameHarness::GameHarness(HarnessOptions options)
    : device(options.timeOfDayAtStart),
      seam(device.platform(options.interactive)),
      console(seam, device.storage),
      game{console} {
  if (options.titleFrame) game::drawTitleFrame(console.screen);
}

void GameHarness::setNewGame() { game::startNewGame(game.state); }

RunEnd GameHarness::run(const std::function<void()>& body) {
  try {
    // Assigned only when the body comes to an end; after ScriptRanOut exitStatus keeps whatever it
    // held before.
    exitStatus = console.shutdown.runToEnd(body);
    return RunEnd::ProgramEnd;
  } catch (const ScriptExhausted&) {
    return RunEnd::ScriptRanOut;
  }
}

RunEnd GameHarness::runFrom(game::Screen first) {
  return run([this, first] {
    // ProgramEnd stops the loop before it is recorded, so visited never contains it.
    for (game::Screen screen = first; screen != game::Screen::ProgramEnd;) {
      visited.push_back(screen);
      screen = app::runScreen(game, screen);
    }
  });
}

// The program keeps its own state; only the screen and the device tell what
// it did.
RunEnd GameHarness::runProgram() {
  try {
    exitStatus = app::runGame(console);
    return RunEnd::ProgramEnd;
  } catch (const ScriptExhausted&) {
    return RunEnd::ScriptRanOut;
  }
}

std::string GameHarness::text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(cell(row, c).ch);
  return text;
}

std::string GameHarness::dump() const {
  std::string text;
  for (int r = 1; r <= platform::kRows; ++r) {
    text += (r < 10 ? " " : "") + std::to_string(r) + "|" + row(r) + "\n";
  }
  return text;
}

void writeScreenImage(const std::string& path, std::uint8_t ch, std::uint8_t attr) {
  std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (int i = 0; i < platform::kRows * platform::kColumns; ++i) {
    bytes += static_cast<char>(ch);
    bytes += static_cast<char>(attr);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // The flush brings a failed write to light here, while it can still be reported.
  if (!file || !file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
    throw std::runtime_error("could not write " + path);
  }
}

long bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  // The file is pairs of a name and a number. Reading it counts too, so the difference between two
  // calls includes what the first one read here.
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  throw std::runtime_error("no rchar in /proc/self/io");
}

TempWorkDir::TempWorkDir() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(folder_.path());
}

TempWorkDir::~TempWorkDir() {
  std::error_code ignored;
  // The process leaves the folder before the member folder_ is destroyed and removes it. An error
  // is ignored because a destructor must not throw.
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace testing_support
