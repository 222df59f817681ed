// Scenario tests of whole screens and sites: the real console services and
// game on the virtual platform, a key script, and readers of the screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "game/game.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_platform.h"

namespace testing_support {

// How a run stopped: the program ended (normally, by a run-time error or by
// the break key), or the key script ran out while the game waited for a key.
enum class RunEnd { ProgramEnd, ScriptRanOut };

struct HarnessOptions {
  Nanos timeOfDayAtStart = 12 * 3600 * kSecond;
  // Standard input and output are the terminal (the error report then waits
  // for a key).
  bool interactive = true;
  // Start from the screen as start-up leaves it before the welcome screen.
  bool titleFrame = true;
};

class GameHarness {
 public:
  explicit GameHarness(HarnessOptions options = {});
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  VirtualPlatform device;
  platform::Platform seam;
  console::Console console;
  game::Game game;

  // Screens and sites entered by runFrom, in order.
  std::vector<game::Screen> visited;
  // Set when the program ended.
  std::optional<int> exitStatus;

  // Keys typed the next time the game waits for a key with no time limit;
  // each call is one batch. '\r' is Enter (see keysOf).
  void type(std::string_view keys) { device.typeWhenIdle(keys); }

  // The state right after "Start a new game".
  void setNewGame();

  // Runs the flow from the given screen, as the program does after start-up.
  RunEnd runFrom(game::Screen first);
  // The whole program: start-up and the flow from the welcome screen.
  RunEnd runProgram();
  // Runs any part of the game inside the program's one way to end.
  RunEnd run(const std::function<void()>& body);

  // The characters of a row, trailing blanks removed.
  std::string row(int row) const { return console.screen.rowText(row); }
  // Exactly length characters from a cell on.
  std::string text(int row, int column, int length) const;
  platform::Cell cell(int row, int column) const { return console.screen.cell(row, column); }
  // The whole screen, one numbered line per row, for failure messages.
  std::string dump() const;
};

// A picture file of the game's format (a 7-byte header and 4000 bytes) in
// which every cell holds ch in attribute attr.
void writeScreenImage(const std::string& path, std::uint8_t ch, std::uint8_t attr);

// The bytes this process has read from files so far (rchar of /proc/self/io).
long bytesReadSoFar();

// A fresh empty folder that is the current directory for the object's life;
// the previous directory comes back and the folder is removed afterwards.
class TempWorkDir {
 public:
  TempWorkDir();
  ~TempWorkDir();
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;
  const std::string& path() const { return folder_.path(); }

 private:
  std::string previous_;
  TempFolder folder_;
};

}  // namespace testing_support
