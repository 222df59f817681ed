// Sets up the process, reads the command line, enters the data folder, then plays the game on the
// front end that launch/'s table chooses.
#include <string_view>
#include <vector>

#include "app/run_game.h"
#include "console/console.h"
#include "launch/front_ends.h"
#include "launch/launch.h"
#include "platform/posix/posix_storage.h"
#include "platform/posix/process_setup.h"

int main(int argc, char** argv) {
  platform::posix::prepareProcess();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  launch::Launch start = launch::prepareToPlay(args);
  if (start.exitStatus) return *start.exitStatus;
  platform::posix::PosixStorage storage(start.pictureFolder);
  return launch::playOnFrontEnd(start, [&storage](platform::Platform machine) {
    console::Console console(machine, storage);
    return app::runGame(console);
  });
}
