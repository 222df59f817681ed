// Reads the command line, enters the data folder, then plays the game on the
// front end that launch/'s table chooses.
#include <string_view>
#include <vector>

#include "app/run_game.h"
#include "console/console.h"
#include "console/files.h"
#include "launch/front_ends.h"
#include "launch/launch.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  launch::Launch start = launch::prepareToPlay(args);
  if (start.exitStatus) return *start.exitStatus;
  return launch::playOnFrontEnd(start, [&start](platform::Platform machine) {
    console::Console console(machine);
    console::setPictureFolder(start.pictureFolder);
    return app::runGame(console);
  });
}
